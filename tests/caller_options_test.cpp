// /U, /UA and /S<n>: words of their own on the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/door_state.h"
#include "jmblin/caller_options.h"
#include "jmblin/door_init.h"
#include "support/sample_door_sys.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/door_test.h"

namespace door::test {
namespace {

// Checks the caller switches at two levels. The table gives command lines straight to
// ReadCallerOptions and compares three fields, with -1 for no socket. The fixture goes further:
// Start writes a drop file and a configuration, sets the command tail and runs DoorInit, after
// which the tests look at the door record, the serial layer and the error file.
struct OptionCase {
  const char* line;
  bool utf8;
  bool detect;
  int32_t socket;
};

// The first word is passed over as the path, so a lone /U sets nothing. A socket number of nine
// digits is taken, while ten digits, a sign or a trailing letter leave -1.
TEST(CallerOptions, AreWholeWordsAfterTheConfigurationPath) {
  for (const OptionCase& c : std::vector<OptionCase>{
           {"KIVO.CFG", false, false, -1},
           {"KIVO.CFG /U", true, false, -1},
           {"KIVO.CFG /UA", false, true, -1},
           {"KIVO.CFG /FD /S5 /U", true, false, 5},
           {"KIVO.CFG  /S0", false, false, 0},
           {"KIVO.CFG /S123456789", false, false, 123456789},
           // Paths and near misses set nothing.
           {"/SRV/BBS/USERS/KIVO.CFG", false, false, -1},
           {"/U", false, false, -1},
           {"KIVO.CFG /S", false, false, -1},
           {"KIVO.CFG /S1234567890", false, false, -1},
           {"KIVO.CFG /S-1", false, false, -1},
           {"KIVO.CFG /S5X /UTF /UA2", false, false, -1},
       }) {
    const CallerOptions o = ReadCallerOptions(c.line);
    EXPECT_EQ(o.utf8, c.utf8) << c.line;
    EXPECT_EQ(o.detectUtf8, c.detect) << c.line;
    EXPECT_EQ(o.socket, c.socket) << c.line;
  }
}

class CallerOptionsInit : public DoorTest {
 protected:
  void TearDown() override {
    // The tail outlives the fixture object, so it is emptied to keep one test's switches from the
    // next.
    SetCommandTail("");
    DoorTest::TearDown();
  }
  void Start(const std::string& tail) {
    WriteFile("door.sys", SampleDoorSys());
    WriteFile("kivo.cfg", JoinCrLf({"door.sys", "Kivo BBS", "Sam", "Sysop"}));
    SetCommandTail(tail);
    EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);
  }
};

TEST_F(CallerOptionsInit, SlashUTranslatesFromTheFirstByte) {
  TestLink& link = UseTestLink();
  Start("kivo.cfg /FD /U");
  EXPECT_EQ(ds.utf8Caller, 1);
  EXPECT_EQ(ds.utf8Detect, 0);
  EXPECT_TRUE(SerialUtf8());
  // Drops anything sent during start-up, so the comparison sees just the one CP437 byte, which
  // becomes three UTF-8 bytes.
  link.sent.clear();
  SerialSend("\xcd");
  EXPECT_EQ(link.sent, "\u2550");
}

TEST_F(CallerOptionsInit, SlashUaLeavesItToTheProbe) {
  UseTestLink();
  Start("kivo.cfg /FD /UA");
  EXPECT_EQ(ds.utf8Caller, 0);
  EXPECT_EQ(ds.utf8Detect, 1);
  EXPECT_FALSE(SerialUtf8());
}

TEST_F(CallerOptionsInit, BothMeanUtf8) {
  UseTestLink();
  // /U wins although it comes second, and detection stays off.
  Start("kivo.cfg /FD /UA /U");
  EXPECT_EQ(ds.utf8Caller, 1);
  EXPECT_EQ(ds.utf8Detect, 0);
}

TEST_F(CallerOptionsInit, WithoutThemTheWireIsCp437) {
  TestLink& link = UseTestLink();
  Start("kivo.cfg /FD");
  EXPECT_FALSE(SerialUtf8());
  link.sent.clear();
  SerialSend("\xcd\x1b[2J");
  EXPECT_EQ(link.sent, "\xcd\x1b[2J");
}

// A socket on the command line that is not open ends the call as a lost
// carrier, with the descriptor and the reason in the error file.
TEST_F(CallerOptionsInit, SocketThatIsNotThereIsLogged) {
  // Relies on the test process having no descriptor 977 open.
  Start("kivo.cfg /S977");
  EXPECT_FALSE(SerialIsOpen());
  EXPECT_NE(SerialCarrierLost(), 0);
  EXPECT_NE(ReadFile("JMBLIN.ERR").find("socket 977: Bad file descriptor"), std::string::npos)
      << ReadFile("JMBLIN.ERR");
}

}  // namespace
}  // namespace door::test
