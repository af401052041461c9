// The UART backend on a pty pair: the test holds the caller's (master) side,
// the door opens the slave as COM1.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "serial/serial.h"
#include "support/clock.h"

namespace door {
namespace {

// Runs the serial functions against a pseudo-terminal, so bytes cross a real terminal device in
// both directions. SetUp clears the serial state and names the slave in COM1 before OpenCom1 makes
// the door open it. The caller's side works through master_, while observer_ is a second
// descriptor on the slave that reads settings and probes for stopped output. A lost carrier is
// first pending and is counted in raisesSeen through CountRaise, so tests call CarrierStepBoundary
// before they check the count.
int raisesSeen = 0;
void CountRaise() { ++raisesSeen; }

std::string AllByteValues() {
  std::string bytes;
  // The counter is an int because a char can never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Compares field by field, since a memcmp of the whole struct would also compare any padding.
bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

class UartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SerialReset();
    raisesSeen = 0;
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    // The slave cannot be opened until grantpt and unlockpt have both succeeded on the master.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slavePath_ = ptsname(master_);
    // The test's own view of the device, to read its settings.
    observer_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Being non-blocking, observer_ gets EAGAIN from a write to stopped output instead of hanging.
    // It also keeps the slave open across SerialClose, so the master sees no hang-up between a
    // close and a reopen.
    ASSERT_GE(observer_, 0);
    setenv("COM1", slavePath_.c_str(), 1);
  }

  void TearDown() override {
    SerialReset();
    unsetenv("COM1");
    if (observer_ >= 0) close(observer_);
    CloseCallerSide();
  }

  // Flow 3 turns on XON/XOFF in both directions, while 0 lets all 256 byte values through. A
  // failed ASSERT returns from this helper only, and the calling test goes on.
  void OpenCom1(int16_t flow) {
    int16_t irq = 4;
    SerialOpen(1, irq, 0, 0, 0, flow, 0);
    ASSERT_TRUE(SerialIsOpen());
  }

  void CallerSends(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the caller's side receives within timeoutMs, up to want bytes.
  std::string CallerReceives(size_t want, int timeoutMs = 2000) {
    std::string got;
    char chunk[512];
    // The timeout starts afresh for each chunk. The last read takes whatever is there, up to 512
    // bytes, so the result can be longer than want.
    while (got.size() < want) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) break;
      ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
    return got;
  }

  // What the door reads within timeoutMs, up to want bytes.
  static std::string DoorReceives(size_t want, int timeoutMs = 2000) {
    std::string got;
    while (got.size() < want) {
      if (SerialWaiting() == 0) {
        pollfd p{SerialInputFd(), POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) break;
        // A descriptor can be readable with no byte for the door, as after a hang-up; without this
        // check the loop would spin.
        if (SerialWaiting() == 0) break;
      }
      got += static_cast<char>(SerialRead());
    }
    return got;
  }

  termios DeviceSettings() {
    termios t{};
    // EXPECT is used because ASSERT cannot return from a function that has a value.
    EXPECT_EQ(tcgetattr(observer_, &t), 0);
    return t;
  }

  // Sends XOFF and waits until the device has stopped its output: a probe
  // byte written beside the door's descriptor no longer goes out.
  void CallerHoldsOutput() {
    CallerSends("\x13");
    size_t probesInFlight = 0;
    for (int tries = 0; tries < 500; ++tries) {
      // EAGAIN means output has stopped. Probes that got out earlier are then drained, so later
      // reads see only the door's own bytes.
      if (write(observer_, "p", 1) < 0 && errno == EAGAIN) {
        EXPECT_EQ(CallerReceives(probesInFlight), std::string(probesInFlight, 'p'));
        return;
      }
      // Adds the probe just written and takes off those received. With 1 in flight and 2 received,
      // 1 - 2 wraps around as unsigned and the addition wraps back, giving 0.
      probesInFlight += 1 - CallerReceives(probesInFlight + 1, 10).size();
    }
    ADD_FAILURE() << "XOFF never stopped the device's output";
  }

  void CloseCallerSide() {
    if (master_ >= 0) close(master_);
    // The reset to -1 lets TearDown call this again after a test has already closed the master.
    master_ = -1;
  }

  int master_ = -1;
  int observer_ = -1;
  std::string slavePath_;
};

TEST_F(UartTest, AllByteValuesPassBothWaysUntranslatedAndUnechoed) {
  OpenCom1(0);
  EXPECT_EQ(SerialCarrierLost(), 0);
  const std::string all = AllByteValues();

  CallerSends(all);
  EXPECT_EQ(DoorReceives(all.size()), all);
  // Silence can only be shown by waiting it out, hence the short 50 ms.
  EXPECT_EQ(CallerReceives(1, 50), "") << "the device echoed what the caller typed";

  SerialSend(all);
  EXPECT_EQ(CallerReceives(all.size()), all);
  EXPECT_EQ(SerialCarrierLost(), 0);
}

TEST_F(UartTest, WithXonXoffFlowTheTwoFlowBytesNeverReachTheDoor) {
  OpenCom1(3);
  std::string expected;
  for (char c : AllByteValues()) {
    if (c != '\x11' && c != '\x13') expected += c;
  }
  CallerSends(AllByteValues() + "\x11");  // end with XON: the line runs again
  EXPECT_EQ(DoorReceives(expected.size()), expected);
}

TEST_F(UartTest, SendHeldByXoffGoesOnAfterXon) {
  OpenCom1(3);
  CallerHoldsOutput();
  bool heldBack = false;
  // SerialSend blocks while output is held, so the XON has to come from another thread. After 150
  // ms an immediate poll finds nothing if the send was truly held. heldBack is read only after
  // join, which orders the two accesses.
  std::thread release([this, &heldBack] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pollfd p{master_, POLLIN, 0};
    heldBack = poll(&p, 1, 0) == 0;
    CallerSends("\x11");
  });
  SerialSend("held until XON");
  release.join();
  EXPECT_TRUE(heldBack) << "the send went out while the caller had sent XOFF";
  EXPECT_EQ(CallerReceives(14), "held until XON");
  EXPECT_EQ(SerialCarrierLost(), 0);
}

TEST_F(UartTest, SendThatNeverProgressesGivesUpAsLostCarrier) {
  CarrierEventOn(CountRaise);
  SerialSetSendStallLimitMs(200);
  OpenCom1(3);

  struct Case {
    const char* name;
    bool xoff;
  };
  // Held by XOFF for good, and a caller side that simply stopped reading.
  for (Case c : {Case{"xoff", true}, Case{"not reading", false}}) {
    SCOPED_TRACE(c.name);
    SerialClose();
    OpenCom1(3);
    if (c.xoff) CallerHoldsOutput();
    // 1 << 20 is 1,048,576 bytes, far more than the pty buffers, so the send also stalls when the
    // caller merely stops reading.
    SerialSend(std::string(1 << 20, 'x'));
    EXPECT_NE(SerialCarrierLost(), 0);
    EXPECT_TRUE(CarrierEventPending());
    CarrierStepBoundary();
    // Drain and release the line for the next case.
    CallerSends("\x11");
    // Reads until 20 ms pass with nothing new, so no leftover x reaches the next case.
    while (!CallerReceives(1 << 20, 20).empty()) {
    }
  }
  EXPECT_EQ(raisesSeen, 2);
}

TEST_F(UartTest, CallerSideClosingIsALostCarrier) {
  CarrierEventOn(CountRaise);
  OpenCom1(3);
  CallerSends("Q");
  CloseCallerSide();

  EXPECT_NE(SerialCarrierLost(), 0);
  // The unread Q no longer counts as waiting once the carrier is lost.
  EXPECT_EQ(SerialWaiting(), 0);
  EXPECT_TRUE(CarrierEventPending());
  CarrierStepBoundary();
  EXPECT_EQ(raisesSeen, 1);

  SerialSend("nobody reads this");  // must neither crash nor hang
  SerialSetDtr(0);
  SerialSetDtr(1);
  CarrierStepBoundary();
  // Raising DTR again does not bring the caller back; exactly one more loss is counted.
  EXPECT_EQ(raisesSeen, 2);
  SerialClose();
  EXPECT_EQ(SerialCarrierLost(), 0);
}

struct FoundSettings {
  const char* name;
  void (*prepare)(termios&);
};

// GoogleTest finds this by argument type and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const FoundSettings& c, std::ostream* os) { *os << c.name; }

class UartSettingsTest : public UartTest, public ::testing::WithParamInterface<FoundSettings> {};

TEST_P(UartSettingsTest, RawForTheCallAndPutBackExactlyAtClose) {
  termios found = DeviceSettings();
  GetParam().prepare(found);
  ASSERT_EQ(tcsetattr(observer_, TCSANOW, &found), 0);
  // tcsetattr succeeds if it could make any of the changes, so the settings are read back to
  // compare with what the device really holds.
  found = DeviceSettings();

  OpenCom1(3);
  termios call = DeviceSettings();
  EXPECT_EQ(call.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(call.c_oflag & OPOST, 0u);
  EXPECT_EQ(call.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(call.c_iflag & (IXON | IXOFF), tcflag_t{IXON | IXOFF});
  EXPECT_EQ(call.c_cflag & HUPCL, 0u) << "closing the port mid-call must not drop DTR";
  EXPECT_NE(call.c_cflag & CLOCAL, 0u);
  // With VMIN and VTIME both 0, a read returns at once with whatever has arrived, even nothing.
  EXPECT_EQ(call.c_cc[VMIN], 0);
  EXPECT_EQ(call.c_cc[VTIME], 0);
  // Speed 0: the speed and the line's data bits, parity and stop bits stay.
  EXPECT_EQ(cfgetospeed(&call), cfgetospeed(&found));
  EXPECT_EQ(call.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB),
            found.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB));

  SerialClose();
  EXPECT_TRUE(SameTermios(DeviceSettings(), found));

  // The port refresh closes and reopens during the call.
  OpenCom1(3);
  SerialClose();
  EXPECT_TRUE(SameTermios(DeviceSettings(), found));
}

void HangUpOnClose(termios& t) { t.c_cflag |= HUPCL; }

void SevenEvenTwoStopsAt9600(termios& t) {
  // CSIZE is a mask and must be cleared before CS7 is set, or leftover size bits would mix in.
  // PARENB without PARODD means even parity.
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARODD | HUPCL)) | CS7 | PARENB |
              CSTOPB | CLOCAL;
  t.c_iflag |= ISTRIP | IXANY;
  cfsetspeed(&t, B9600);
}

template <class Param>
std::string CaseName(const ::testing::TestParamInfo<Param>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Found, UartSettingsTest,
                         ::testing::Values(FoundSettings{"Cooked", HangUpOnClose},
                                           FoundSettings{"SevenEvenTwoStopsAt9600",
                                                         SevenEvenTwoStopsAt9600}),
                         CaseName<FoundSettings>);

struct UnopenablePort {
  const char* name;
  int16_t port;
  const char* device;  // value of COMn; nullptr leaves it unset
};

void PrintTo(const UnopenablePort& c, std::ostream* os) { *os << c.name; }

class UartUnopenableTest : public UartTest, public ::testing::WithParamInterface<UnopenablePort> {};

// A remote call whose port cannot be had ends through the carrier-loss path.
TEST_P(UartUnopenableTest, IsNotOpenAndReportsTheCarrierDown) {
  const UnopenablePort& p = GetParam();
  std::string var = "COM" + std::to_string(p.port);
  if (p.device != nullptr) setenv(var.c_str(), p.device, 1);
  CarrierEventOn(CountRaise);
  int16_t irq = 0;
  SerialOpen(p.port, irq, 0, 0, 0, 3, 0);
  // TearDown unsets only COM1, so a COM2 set here must go before the next test.
  if (p.device != nullptr) unsetenv(var.c_str());

  EXPECT_FALSE(SerialIsOpen());
  EXPECT_EQ(SerialInputFd(), -1);
  EXPECT_NE(SerialCarrierLost(), 0);
  EXPECT_EQ(SerialWaiting(), 0);
  EXPECT_EQ(SerialRead(), 0);
  SerialSend("hello");
  SerialPurge();
  SerialSetDtr(0);
  CarrierStepBoundary();
  // The send, purge and DTR drop on a port that never opened add no second raise.
  EXPECT_EQ(raisesSeen, 1);

  SerialClose();
  EXPECT_EQ(SerialCarrierLost(), 0);
}

// The missing path fails at open, whereas /dev/null opens but has no terminal settings.
INSTANTIATE_TEST_SUITE_P(
    Ports, UartUnopenableTest,
    ::testing::Values(UnopenablePort{"Missing", 2, "/nonexistent/ttyS1"},
                      UnopenablePort{"NotATerminal", 2, "/dev/null"},
                      UnopenablePort{"NoPort", 0, nullptr}),
    CaseName<UnopenablePort>);

}  // namespace
}  // namespace door
