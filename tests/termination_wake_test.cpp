// A termination signal ends the wait the door is in: the real clock's wait
// and the link's wait for input return as woken (true), not at the end of
// their time (false), whether the signal came just before the wait (after
// the last look at the flag) or while the door sat in it.
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <thread>

#include "support/case_names.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/door_test.h"
#include "support/signal_wake.h"

namespace door {
namespace {

// Far longer than any test may take: a wait that runs its time fails.
constexpr int kLongWaitMs = 5000;

enum class When { BeforeTheWait, DuringTheWait };

struct WakeCase {
  const char* name;
  int signal;
  When when;
  bool throughTheLink;  // SerialWaitInput on an open link, else the clock alone
};

void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class TerminationWakeTest : public test::DoorTest,
                            public ::testing::WithParamInterface<WakeCase> {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    SerialInstallSignals();
    ASSERT_GE(SignalWakeFd(), 0);
    ASSERT_EQ(pipe(keyboard_), 0);
  }
  void TearDown() override {
    close(keyboard_[0]);
    close(keyboard_[1]);
    DoorTest::TearDown();
  }
  // The read end of a pipe nobody writes: a keyboard without keys.
  int keyboard() const { return keyboard_[0]; }

 private:
  int keyboard_[2] = {-1, -1};
};

TEST_P(TerminationWakeTest, TheWaitReturnsOnTheSignal) {
  const WakeCase& c = GetParam();
  if (c.throughTheLink) {
    SetClock(nullptr);  // the real clock, polling the descriptors
    UseTestLink();
  }
  const auto wait = [&] {
    if (c.throughTheLink) return SerialWaitInput(keyboard(), kLongWaitMs);
    SystemClock real;
    const int fds[] = {keyboard()};
    return real.WaitReadable(fds, kLongWaitMs);
  };

  std::thread sender;
  if (c.when == When::BeforeTheWait) {
    std::raise(c.signal);
  } else {
    // To this thread, so that it is the wait's poll() the signal meets; sent
    // a little after the wait began.
    const pthread_t waiter = pthread_self();
    sender = std::thread([waiter, signal = c.signal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pthread_kill(waiter, signal);
    });
  }
  const bool woken = wait();
  if (sender.joinable()) sender.join();

  EXPECT_TRUE(woken) << "the wait ran its time instead of ending on the signal";
  EXPECT_EQ(SerialTerminationSignal(), c.signal);
  if (c.throughTheLink) {
    EXPECT_NE(SerialCarrierLost(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminationWakeTest,
    ::testing::Values(WakeCase{"hangup_before_clock_wait", SIGHUP, When::BeforeTheWait, false},
                      WakeCase{"hangup_during_clock_wait", SIGHUP, When::DuringTheWait, false},
                      WakeCase{"hangup_during_link_wait", SIGHUP, When::DuringTheWait, true},
                      WakeCase{"stop_before_link_wait", SIGTERM, When::BeforeTheWait, true},
                      WakeCase{"stop_during_link_wait", SIGTERM, When::DuringTheWait, true}),
    [](const auto& p) { return test::CaseName(p.index, p.param.name); });

// Once the link is reset (the program-start state) a wait runs its time
// again, and a later signal wakes it as the first did.
TEST_F(TerminationWakeTest, AResetLinkWaitsItsTimeAndWakesOnTheNextSignal) {
  SystemClock real;
  const int fds[] = {keyboard()};
  std::raise(SIGHUP);
  ASSERT_TRUE(real.WaitReadable(fds, kLongWaitMs));
  EXPECT_TRUE(real.WaitReadable(fds, kLongWaitMs)) << "every wait of the ending call is short";

  SerialReset();
  EXPECT_FALSE(real.WaitReadable(fds, 20));
  EXPECT_FALSE(SerialTerminationSignalled());

  std::raise(SIGTERM);
  EXPECT_TRUE(real.WaitReadable(fds, kLongWaitMs));
  EXPECT_EQ(SerialTerminationSignal(), SIGTERM);
}

}  // namespace
}  // namespace door
