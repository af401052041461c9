// GTUSER.BBS: one line cut at its blanks into the caller's details; never
// written back. A line too short for its parts is a reported failure.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "base/door_error.h"
#include "base/door_state.h"
#include "support/case_names.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "getsys/gtuser_bbs_parts.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "putsys/drop_writers.h"
#include "support/command_tail.h"
#include "support/door_test.h"

namespace door::test {
namespace {

// The clock of the fixture reads 14:05; this caller logged on 10 minutes
// ago with 60 minutes left of 45 allowed today.
constexpr const char* kFullLine = "A DANA WHITFIELD 7 19200,2400 ANSI 12-20-94 60 45 13:55";

class GtuserBbsTest : public DoorTest {
 protected:
  void ReadLine(const std::string& content) {
    WriteFile("GTUSER.BBS", content);
    ds.dropFilePath = "GTUSER.BBS";
    ReadGtuserBbs();
  }
};

TEST_F(GtuserBbsTest, FullLineFillsTheRecord) {
  ds.comPort = 2;  // start-up's, from the configuration file
  ds.nodeNumber = 3;
  ReadLine(std::string(kFullLine) + "\r\n");
  EXPECT_EQ(ds.dropFileType, DropFileType::GtuserBbs);
  EXPECT_EQ(ds.securityLevel, 52);
  EXPECT_EQ(ds.firstName, "DANA");
  EXPECT_EQ(ds.lastName, "WHITFIELD");
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.lockedSpeed, "19200");
  EXPECT_EQ(ds.connectSpeed, "2400");
  EXPECT_EQ(ds.localMode, 0);
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.lastCallDate, "12-20-94");
  EXPECT_EQ(ds.loginTime, "13:55");
  EXPECT_EQ(ds.loginMinute, 13 * 60 + 55);
  EXPECT_EQ(ds.timeLeftAtStart, 35);
  EXPECT_EQ(ds.screenDisplay, -1);
  EXPECT_EQ(ds.comPort, 2);
  EXPECT_EQ(ds.nodeNumber, 3);
}

TEST(GtuserSecurityCode, EveryClassOfFirstCharacter) {
  const struct {
    char code;
    int32_t level;
  } cases[] = {
      {'0', 62}, {'5', 57}, {'9', 53}, {'A', 52}, {'Z', 27}, {'a', 26}, {'z', 1},
      {'#', 63}, {'@', 63}, {'[', 63}, {'`', 63}, {'{', 63}, {'\0', 63}, {'\x82', 63},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GtuserSecurityLevel(c.code), c.level) << "code " << static_cast<int>(c.code);
}

// One line varied from the full one; what the reader makes of it.
struct LineCase {
  const char* name;
  const char* line;
  std::function<void()> check;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class GtuserBbsLine : public GtuserBbsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(GtuserBbsLine, Reads) {
  ReadLine(std::string(GetParam().line) + "\r\n");
  GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GtuserBbsLine,
    ::testing::Values(
        LineCase{"SecurityFromTheLinesFirstCharacter",
                 "#1 DANA WHITFIELD 7 2400 ANSI 12-20-94 60 45 13:55",
                 [] { EXPECT_EQ(ds.securityLevel, 63); }},
        LineCase{"NoLastName", "z DANA ; 7 2400 ANSI 12-20-94 60 45 13:55",
                 [] {
                   EXPECT_EQ(ds.securityLevel, 1);
                   EXPECT_EQ(ds.lastName, " ");
                   EXPECT_EQ(ds.userName, "DANA  ");
                 }},
        LineCase{"ConnectSpeedAlone", "5 DANA W 7 2400 ANSI 12-20-94 60 45 13:55",
                 [] {
                   EXPECT_EQ(ds.securityLevel, 57);
                   EXPECT_EQ(ds.lockedSpeed, "");
                   EXPECT_EQ(ds.connectSpeed, "2400");
                   EXPECT_EQ(ds.localMode, 0);
                 }},
        LineCase{"LocalSpeed", "A DANA W 7 LOCAL ANSI 12-20-94 60 45 13:55",
                 [] {
                   EXPECT_EQ(ds.connectSpeed, "LOCAL");
                   EXPECT_EQ(ds.localMode, 1);
                 }},
        LineCase{"LockedAndLocal", "A DANA W 7 38400,LOCAL ANSI 12-20-94 60 45 13:55",
                 [] {
                   EXPECT_EQ(ds.lockedSpeed, "38400");
                   EXPECT_EQ(ds.connectSpeed, "LOCAL");
                   EXPECT_EQ(ds.localMode, 1);
                 }},
        // Only "ANSI" exactly means colour.
        LineCase{"TerminalNotAnsi", "A DANA W 7 2400 TTY 12-20-94 60 45 13:55",
                 [] { EXPECT_EQ(ds.colorMode, 0); }},
        LineCase{"TerminalLowerCase", "A DANA W 7 2400 ansi 12-20-94 60 45 13:55",
                 [] { EXPECT_EQ(ds.colorMode, 0); }},
        // The smaller minute count, less the minutes since login.
        LineCase{"AllowedSmaller", "A DANA W 7 2400 ANSI 12-20-94 90 30 14:00",
                 [] { EXPECT_EQ(ds.timeLeftAtStart, 25); }},
        LineCase{"LoggedOnThisMinute", "A DANA W 7 2400 ANSI 12-20-94 60 61 14:05",
                 [] { EXPECT_EQ(ds.timeLeftAtStart, 60); }},
        LineCase{"LessThanTheMinutesSinceLogin", "A DANA W 7 2400 ANSI 12-20-94 5 60 13:55",
                 [] { EXPECT_EQ(ds.timeLeftAtStart, -5); }},
        LineCase{"OuterBlanksAroundTheLine", "   A DANA W 7 2400 ANSI 12-20-94 60 45 13:55   ",
                 [] {
                   EXPECT_EQ(ds.securityLevel, 52);
                   EXPECT_EQ(ds.loginTime, "13:55");
                 }},
        // One character after the sixth blank is skipped: a second blank
        // there is taken into the date part.
        LineCase{"TwoBlanksBeforeTheDate", "A DANA W 7 2400 ANSI  12-20-94 60 45 13:55",
                 [] {
                   EXPECT_EQ(ds.lastCallDate, "12-20-94");
                   EXPECT_EQ(ds.timeLeftAtStart, 35);
                 }}),
    [](const auto& p) { return std::string(p.param.name); });

// A login before midnight: the minutes since then run on across it.
TEST_F(GtuserBbsTest, LoginBeforeMidnightCountsAcrossIt) {
  clock().Set(0, 5, 0);
  ReadLine("A DANA W 7 2400 ANSI 12-20-94 60 60 23:50\r\n");
  EXPECT_EQ(ds.timeLeftAtStart, 45);
}

// As boards write it: LF only, no line end at all, or CR LF with a second
// line that the reader never looks at; the name on disk in lower case.
TEST_F(GtuserBbsTest, LineEndsAsBoardsWriteThem) {
  for (const std::string end : {"\n", "", "\r\n", "\r\nsomething else\r\n", "\x1a"}) {
    ResetDoorState();
    WriteFile("gtuser.bbs", std::string(kFullLine) + end);
    ds.dropFilePath = "GTUSER.BBS";
    ReadGtuserBbs();
    EXPECT_EQ(ds.loginTime, "13:55") << ::testing::PrintToString(end);
    EXPECT_EQ(ds.timeLeftAtStart, 35) << ::testing::PrintToString(end);
  }
}

// Lines without the blanks their parts need: a failure, error 5 at the
// reader's location, never a read beyond the line.
TEST_F(GtuserBbsTest, LineWithTooFewBlanksFailsAtTheReader) {
  const char* lines[] = {
      "",
      "A",
      "A DANA",
      "A DANA W 7 2400 ANSI 12-20-94 60 45",      // no ninth blank
      "A DANA W 7 2400 ANSI 12-20-94 60 45 ",     // the ninth stripped with the line
      "A DANA W 7 2400 ANSI 6",                  // sixth blank too near the end to skip one
      "A DANA W 7 2400 ANSI  60 45 13:55",       // an empty date takes one blank away
      "ADANAWHITFIELD72400ANSI12-20-94604513:55",
  };
  for (const char* line : lines) {
    ResetDoorState();
    const DoorFailure failure = FailureOf([&] { ReadLine(std::string(line) + "\r\n"); });
    EXPECT_EQ(failure.errorNumber, 5) << '"' << line << '"';
    EXPECT_EQ(failure.location, 45) << '"' << line << '"';
  }
}

TEST_F(GtuserBbsTest, MinutesBeyondTheFieldEndInOverflowAtTheReader) {
  for (const char* line : {"A DANA W 7 2400 ANSI 12-20-94 40000 45 13:55",
                           "A DANA W 7 2400 ANSI 12-20-94 -32768 45 14:00"}) {
    ResetDoorState();
    const DoorFailure failure = FailureOf([&] { ReadLine(std::string(line) + "\r\n"); });
    EXPECT_EQ(failure.errorNumber, 6) << line;
    EXPECT_EQ(failure.location, 45) << line;
  }
}

// Through the door's own trap, as start-up runs it: the sysop sees what
// went wrong and the error file names the reader's location.
TEST_F(GtuserBbsTest, DamagedLineIsReportedAndNothingIsWritten) {
  const std::string damaged = "A DANA WHITFIELD\r\n";
  WriteFile("GTUSER.BBS", damaged);
  ds.dropFilePath = "GTUSER.BBS";
  EXPECT_EQ(RunDoor(+[] { ReadGtuserBbs(); }), 0);
  EXPECT_EQ(ScreenText(20, 20, 40), "Illegal Function Call");
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  5  in Line 45  ON 12-21-1994 AT 14:05:09\r\n");
  EXPECT_EQ(ReadFile("GTUSER.BBS"), damaged);
}

TEST_F(GtuserBbsTest, MissingFileReportsError53AtLocation45) {
  ds.dropFilePath = "GTUSER.BBS";
  EXPECT_EQ(RunDoor(+[] { ReadGtuserBbs(); }), 0);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  53  in Line 45  ON 12-21-1994 AT 14:05:13: GTUSER.BBS: No such file or directory\r\n");
}

// The whole call through start-up and shutdown: the port and node from the
// configuration file, the file itself never rewritten, even on a log-off.
using GtuserBbsCall = GtuserBbsTest;

TEST_F(GtuserBbsCall, StartsFromTheLineAndNeverWritesItBack) {
  const std::string line = "A DANA WHITFIELD 7 LOCAL ANSI 12-20-94 60 45 13:55\n";
  std::filesystem::create_directory(dir() / "gt");
  WriteFile("gt/gtuser.bbs", line);
  WriteFile("kivo.cfg", "gt/gtuser.bbs\nKivo BBS\nSam\nSysop\n2\n4\n");
  SetCommandTail("kivo.cfg");
  ds.doorName = "BBS Kivo";

  EXPECT_EQ(RunDoor(+[] { DoorInit(); }), 0);
  EXPECT_EQ(ds.dropFileType, DropFileType::GtuserBbs);
  EXPECT_EQ(ds.comPort, 2);
  EXPECT_EQ(ds.nodeNumber, 4);
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.localMode, 1);

  EXPECT_EQ(RunDoor(+[] { DoorExit("G"); }), 62);
  EXPECT_EQ(ReadFile("gt/gtuser.bbs"), line);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"), "");
}

}  // namespace
}  // namespace door::test
