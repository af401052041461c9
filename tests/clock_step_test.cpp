// The wall clock set during a call (daylight saving ending or starting, an
// NTP correction): the caller's minutes are the time that really passed,
// the call goes on, and times shown stay the wall clock's.
#include <deque>
#include <memory>
#include <ostream>
#include <string>

#include "base/door_error.h"
#include "base/door_state.h"
#include "display/status_line.h"
#include "jmblin/time_watch.h"
#include "kivo/slideshow.h"
#include "support/kivo_caller.h"
#include "support/pcboard_fixture.h"
#include "support/command_tail.h"
#include "support/dos_services.h"
#include "support/files.h"

namespace door::test {
namespace {

constexpr int64_t kHourMs = 3600 * 1000;

// The door starts at start (h, m, s) for a caller who logged on in that
// minute; passed seconds later the wall clock is stepped by stepMs; then
// after seconds more the accounting is run.
struct StepCase {
  const char* name;
  int startSecond;
  int passed;
  int64_t stepMs;
  int after;
  int16_t minutes;  // in the door and used, the time that really passed
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class TimeAccountingStep : public DoorTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TimeAccountingStep, CountsTheTimeThatPassed) {
  const StepCase& c = GetParam();
  clock().Set(14, 5, c.startSecond);
  DoorStartedMinutesAgo(0);
  ds.loginMinute = 14 * 60 + 5;
  ds.timeLeftAtStart = 60;
  clock().AdvanceSeconds(c.passed);
  clock().StepWallMs(c.stepMs);
  clock().AdvanceSeconds(c.after);

  TimeAccounting();
  EXPECT_EQ(ds.minutesInDoor, c.minutes);
  EXPECT_EQ(ds.minutesUsed, c.minutes);
  EXPECT_EQ(ds.nowMinute, 14 * 60 + 5 + c.minutes);
  EXPECT_EQ(ds.timeLeft, 60 - c.minutes);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TimeAccountingStep,
    ::testing::Values(
        // 14:06:19 becomes 13:06:19.
        StepCase{"DaylightSavingEnds", 9, 70, -kHourMs, 0, 1},
        // 14:05:20 becomes 14:04:55, before the minute the door started in.
        StepCase{"NtpStepBackAcrossTheStartMinute", 10, 10, -25000, 60, 1},
        // 14:07:10 becomes 14:06:45: the minute boundary the wall clock
        // crosses again is not counted twice, nor is one lost.
        StepCase{"NtpStepBackMidCall", 10, 120, -25000, 0, 2},
        StepCase{"DaylightSavingStarts", 9, 70, kHourMs, 0, 1},
        // The minute boundaries stay where the wall clock had them at the
        // start: 14:05:50 plus 15 s is the door's second minute.
        StepCase{"BoundaryOfTheStartMinute", 50, 5, -25000, 10, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DoorTest, TimesShownStayTheWallClocks) {
  ds.screenDisplay = -1;
  clock().Set(14, 5, 9);
  DoorStartedMinutesAgo(0);
  clock().AdvanceSeconds(70);
  clock().StepWallMs(-kHourMs);
  EXPECT_EQ(TimeText(), "13:06:19");
  StatusLine();
  EXPECT_EQ(ScreenText(25, 75, 79), "13:06");
}

// ---- a whole call of a PCBOARD.SYS caller ----

// The wall clock set at the title key, and again at the page key.
struct CallStep {
  const char* name;
  int64_t atTitleKeyMs;
  int64_t atPageKeyMs;
};

void PrintTo(const CallStep& c, std::ostream* os) { *os << c.name; }

class ClockStepCall : public PcboardNodeTest, public ::testing::WithParamInterface<CallStep> {
 protected:
  void SetUp() override {
    PcboardNodeTest::SetUp();
    // The caller logged on at 14:05, as the door starts.
    pcboardSys = SamplePcboardSys().I16(52, 14 * 60 + 5).Text(56, 5, "14:05").str();
    WriteFile("node3/pcboard.sys", pcboardSys);
    WriteFile("1.dat", "\x1b[1;32mSLIDE 1\x1b[0m\r\n");
    WriteFile("kivo.cfg", "NODE3\\PCBOARD.SYS\r\nHarbour Lights\r\nMax\r\nHolloway\r\n");
    SetCommandTail("kivo.cfg /FD");
  }
};

TEST_P(ClockStepCall, GoesOnAndWritesTheMinutesThatPassed) {
  const CallStep& c = GetParam();
  // The title key, a key after the only page (back at the title), Q.
  ScriptedReader reader({" ", " ", "Q"}, UseTestLink(), true);
  reader.beforeKey = [&c](int n, ManualClock& clock) {
    if (n == 0) {
      // Still in the minute the door started in, less than 25 s into it: a
      // step back of 25 s lands in the minute before.
      ASSERT_LT(clock.Now().second, 25);
      clock.StepWallMs(c.atTitleKeyMs);
      clock.AdvanceSeconds(40);
    }
    if (n == 1) {
      clock.StepWallMs(c.atPageKeyMs);
      clock.AdvanceSeconds(40);
    }
  };
  reader.Install(clock());

  EXPECT_EQ(RunDoor(kivo::SlideShow), 0);

  const std::string& sent = UseTestLink().sent;
  EXPECT_EQ(sent.find("Sorry, but your time has expired!"), std::string::npos);
  EXPECT_NE(sent.find("SLIDE 1"), std::string::npos);
  EXPECT_EQ(reader.keysDelivered(), 3);
  // A little over 80 s passed: one minute used, two at most.
  const std::string record = ReadFile("node3/pcboard.sys");
  ASSERT_EQ(record.size(), 128u);
  const int used = static_cast<uint8_t>(record[54]) | static_cast<uint8_t>(record[55]) << 8;
  const int left = static_cast<uint8_t>(record[109]) | static_cast<uint8_t>(record[110]) << 8;
  EXPECT_TRUE(used == 1 || used == 2) << "minutes used " << used;
  EXPECT_EQ(left, 60 - used);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClockStepCall,
    ::testing::Values(CallStep{"NtpStepBack25sThenDaylightSavingEnds", -25000, -kHourMs},
                      CallStep{"DaylightSavingEnds", 0, -kHourMs},
                      CallStep{"DaylightSavingStarts", kHourMs, 0}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace door::test
