// TRIBBS.SYS: lines taken as read (blanks kept) except where a line says
// otherwise, "0" speeds for a local call, the sysop's name; written back
// line for line.
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_error.h"
#include "base/door_state.h"
#include "display/status_line.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "getsys/tribbs_sys_table.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "support/line_file_test.h"
#include "putsys/drop_writers.h"
#include "support/command_tail.h"
#include "support/door_test.h"

namespace door::test {
namespace {

// A remote caller's file, every line a value that comes back unchanged when
// nothing about the call changed.
const std::vector<std::string> kFullFile = {
    "17",                // 1 users-file record
    "DANA WHITFIELD",    // 2 caller's name
    "OPEN SESAME",       // 3 password
    "110",               // 4 security level
    "N",                 // 5 expert mode
    "Y",                 // 6 ANSI
    "60",                // 7 minutes left
    "217-555-1212",      // 8 home phone
    "SPRINGFIELD, IL",   // 9 calling from
    "04/01/60",          // 10 birth date
    "2",                 // 11 node
    "1",                 // 12 COM port
    "38400",             // 13 connect speed
    "57600",             // 14 locked speed
    "Z",                 // 15
    "Y",                 // 16 error-correcting link
    "Harbour Lights",    // 17 BBS name
    "JANE SYSOP",        // 18 sysop's name
};

const LineFormat kTribbs{"tribbs.sys", "TRIBBS.SYS", DropFileType::TribbsSys, &kFullFile};

class TribbsSysTest : public LineFileTest {
 protected:
  TribbsSysTest() : LineFileTest(kTribbs) {}
  void SetUp() override {
    LineFileTest::SetUp();
    // What start-up took from the configuration file.
    ds.sysopFirstName = "Sam";
    ds.sysopLastName = "Sysop";
    ds.sysopName = "Sam Sysop";
  }
};

TEST(TribbsSysTable, EveryLineIsReadAndWrittenBack) { ExpectEveryLineReadAndWritten(kTribbsSys); }

TEST_F(TribbsSysTest, FullFileFillsTheRecord) {
  ReadLines(kFullFile);
  EXPECT_EQ(ds.dropFileType, DropFileType::TribbsSys);
  EXPECT_EQ(ds.userRecord, 17);
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.firstName, "DANA");
  EXPECT_EQ(ds.password, "OPEN SESAME");
  EXPECT_EQ(ds.securityLevel, 110);
  EXPECT_EQ(ds.expertMode, "N");
  EXPECT_EQ(ds.ansiDetected, -1);
  EXPECT_EQ(ds.timeLeftAtStart, 60);
  EXPECT_EQ(ds.homePhone, "217-555-1212");
  EXPECT_EQ(ds.city, "SPRINGFIELD, IL");
  EXPECT_EQ(ds.birthDate, "04/01/60");
  EXPECT_EQ(ds.nodeNumber, 2);
  EXPECT_EQ(ds.comPort, 1);
  EXPECT_EQ(ds.connectSpeed, "38400");
  EXPECT_EQ(ds.lockedSpeed, "57600");
  EXPECT_EQ(ds.tribbsLine15, "Z");
  EXPECT_EQ(ds.errorCorrected, -1);
  EXPECT_EQ(ds.dropBbsName, "Harbour Lights");
  EXPECT_EQ(ds.sysopName, "JANE SYSOP");
  EXPECT_EQ(ds.sysopFirstName, "JANE");
  EXPECT_EQ(ds.sysopLastName, "SYSOP");
  // What the file does not say.
  EXPECT_EQ(ds.screenDisplay, -1);
  EXPECT_EQ(ds.loginTime, "14:05");
  EXPECT_EQ(ds.loginMinute, 14 * 60 + 5);
  EXPECT_EQ(ds.timesOn, 1);
  EXPECT_EQ(ds.lastCallDate, "01-01-80");
}

// After a call, only the lines of what changed differ from what was read.

class TribbsSysWriteBack : public TribbsSysTest,
                           public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(TribbsSysWriteBack, OnlyChangedLinesDiffer) {
  CheckWriteBack(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, TribbsSysWriteBack,
    ::testing::Values(
        WriteBackCase{"NothingChanged", [] {}, {}},
        WriteBackCase{"TimeSpent", [] { ds.timeLeft = 48; }, {{7, "48"}}},
        WriteBackCase{"LevelRaised", [] { ds.securityLevel = 115; }, {{4, "115"}}},
        WriteBackCase{"NoAnsiAnswer", [] { ds.ansiDetected = 0; }, {{6, "N"}}},
        // The door's own supplied values go nowhere.
        WriteBackCase{"SuppliedValuesChanged",
                      [] {
                        ds.timesOn = 7;
                        ds.lastCallDate = "12-20-94";
                        ds.sysopFirstName = "X";
                      },
                      {}}),
    [](const ::testing::TestParamInfo<WriteBackCase>& param) { return param.param.name; });

// Lines varied from the full file: what the reader makes of them and what
// goes back.
struct LineCase {
  const char* name;
  std::map<int, std::string> lines;
  std::function<void()> check;
  std::map<int, std::string> writtenBack;  // lines not named go back as read
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TribbsSysLine : public TribbsSysTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TribbsSysLine, ReadsAndWritesBack) {
  const LineCase& c = GetParam();
  const std::vector<std::string> lines = WithLines(kFullFile, c.lines);
  ReadLines(lines);
  c.check();
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack(), WithLines(lines, c.writtenBack));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TribbsSysLine,
    ::testing::Values(
        // "0" speeds: a local call, written back as "0".
        LineCase{"BothSpeedsZero", {{13, "0"}, {14, "0"}},
                 [] {
                   EXPECT_EQ(ds.connectSpeed, "LOCAL");
                   EXPECT_EQ(ds.lockedSpeed, "LOCAL");
                 },
                 {}},
        // A locked speed of "0" is the connect speed, and says so from now on.
        LineCase{"LockedZeroTakesTheConnectSpeed", {{13, "2400"}, {14, "0"}},
                 [] {
                   EXPECT_EQ(ds.connectSpeed, "2400");
                   EXPECT_EQ(ds.lockedSpeed, "2400");
                 },
                 {{14, "2400"}}},
        LineCase{"ConnectZeroOnly", {{13, "0"}},
                 [] {
                   EXPECT_EQ(ds.connectSpeed, "LOCAL");
                   EXPECT_EQ(ds.lockedSpeed, "57600");
                 },
                 {}},
        // Speeds are taken as read: " 0" is not "0".
        LineCase{"BlankBeforeZero", {{13, " 0"}}, [] { EXPECT_EQ(ds.connectSpeed, " 0"); }, {}},
        LineCase{"LocalWrittenOut", {{13, "LOCAL"}, {14, "LOCAL"}},
                 [] { EXPECT_EQ(ds.connectSpeed, "LOCAL"); }, {{13, "0"}, {14, "0"}}},
        // Lines 6 and 16 are tested without their blanks.
        LineCase{"AnsiWithBlanks", {{6, " Y "}, {16, "Y  "}},
                 [] {
                   EXPECT_EQ(ds.ansiDetected, -1);
                   EXPECT_EQ(ds.errorCorrected, -1);
                 },
                 {{6, "Y"}, {16, "Y"}}},
        LineCase{"FlagsAreUpperCaseY", {{6, "y"}, {16, "YES"}},
                 [] {
                   EXPECT_EQ(ds.ansiDetected, 0);
                   EXPECT_EQ(ds.errorCorrected, 0);
                 },
                 {{6, "N"}, {16, "N"}}},
        // Texts keep their blanks, except the expert mode and the sysop.
        LineCase{"NameWithTrailingBlanks", {{2, "DANA WHITFIELD  "}, {9, " SPRINGFIELD "}},
                 [] {
                   EXPECT_EQ(ds.userName, "DANA WHITFIELD  ");
                   EXPECT_EQ(ds.firstName, "DANA");
                   EXPECT_EQ(ds.city, " SPRINGFIELD ");
                 },
                 {}},
        LineCase{"OneWordName", {{2, "DANA"}}, [] { EXPECT_EQ(ds.firstName, ""); }, {}},
        LineCase{"ExpertModeTrimmed", {{5, "  N  "}}, [] { EXPECT_EQ(ds.expertMode, "N"); },
                 {{5, "N"}}},
        // The port as the file says, without a range test.
        LineCase{"PortOutOfRange", {{12, " 99"}}, [] { EXPECT_EQ(ds.comPort, 99); },
                 {{12, "99"}}},
        LineCase{"NumbersWithoutBlanks", {{1, " 017 "}, {4, "  2000000"}},
                 [] {
                   EXPECT_EQ(ds.userRecord, 17);
                   EXPECT_EQ(ds.securityLevel, 2000000);
                 },
                 {{1, "17"}, {4, "2000000"}}},
        // The sysop's name: split at its first blank; one word leaves the
        // configuration's first and last name.
        LineCase{"SysopOfThreeWords", {{18, "  JANE Q SYSOP "}},
                 [] {
                   EXPECT_EQ(ds.sysopName, "JANE Q SYSOP");
                   EXPECT_EQ(ds.sysopFirstName, "JANE");
                   EXPECT_EQ(ds.sysopLastName, "Q SYSOP");
                 },
                 {{18, "JANE Q SYSOP"}}},
        LineCase{"SysopOfOneWord", {{18, "JANE"}},
                 [] {
                   EXPECT_EQ(ds.sysopName, "JANE");
                   EXPECT_EQ(ds.sysopFirstName, "Sam");
                   EXPECT_EQ(ds.sysopLastName, "Sysop");
                 },
                 {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TribbsSysTest, ShortFileReadsEmptyAndIsWrittenWhole) {
  const std::vector<std::string> first12(kFullFile.begin(), kFullFile.begin() + 12);
  ReadLines(first12);
  // An empty line 13 is not "0": the call is not made local.
  EXPECT_EQ(ds.connectSpeed, "");
  EXPECT_EQ(ds.lockedSpeed, "");
  EXPECT_EQ(ds.errorCorrected, 0);
  EXPECT_EQ(ds.dropBbsName, "");

  ds.timeLeft = ds.timeLeftAtStart;
  std::vector<std::string> expected = first12;
  for (const char* rest : {"", "", "", "N", "", ""}) expected.push_back(rest);
  EXPECT_EQ(WriteBack(), expected);
}

TEST_F(TribbsSysTest, MissingFileReportsError53AtLocation73) {
  ds.dropFilePath = "TRIBBS.SYS";
  EXPECT_EQ(RunDoor(+[] { ReadDropFileAs(DropFileType::TribbsSys); }), 0);
  EXPECT_EQ(ds.dropFileType, DropFileType::TribbsSys);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  53  in Line 73  ON 12-21-1994 AT 14:05:13: TRIBBS.SYS: No such file or directory\r\n");
}

TEST_F(TribbsSysTest, NumberTooBigForItsFieldEndsInOverflowAtTheReader) {
  const DoorFailure failure = FailureOf([this] { ReadWith({{12, "70000"}}); });
  EXPECT_EQ(failure.errorNumber, 6);
  EXPECT_EQ(failure.location, 73);
}

TEST_F(TribbsSysTest, WriteThatFailsIsTrappedAtTheWritersLocation) {
  ReadLines(kFullFile);
  ds.dropFilePath = "NO-SUCH-DIR\\TRIBBS.SYS";
  const DoorFailure failure = FailureOf([] { WriteDropFileAs(DropFileType::TribbsSys); });
  EXPECT_NE(failure.errorNumber, 0);
  EXPECT_EQ(failure.location, 74);
}

// The whole call through start-up and shutdown, from a file as a board on
// Linux writes it: lower-case name, LF-only, the last line without its end.
using TribbsSysCall = TribbsSysTest;

TEST_F(TribbsSysCall, LocalCallStartsFromTheFileAndWritesItBack) {
  std::filesystem::create_directory(dir() / "node1");
  const std::vector<std::string> lines = WithLines(kFullFile, {{13, "0"}, {14, "0"}});
  std::string content = JoinLines(lines);
  content.pop_back();
  WriteFile("node1/tribbs.sys", content);
  WriteFile("kivo.cfg", JoinLines({"node1/tribbs.sys", "Kivo BBS", "Sam", "Sysop"}));
  SetCommandTail("kivo.cfg");
  ds.doorName = "BBS Kivo";

  EXPECT_EQ(RunDoor(+[] { DoorInit(); }), 0);
  EXPECT_EQ(ds.dropFileType, DropFileType::TribbsSys);
  EXPECT_EQ(ds.localMode, 1);
  EXPECT_EQ(ds.firstName, "DANA");
  EXPECT_EQ(ds.sysopName, "JANE SYSOP");
  EXPECT_EQ(ds.bbsName, "Kivo BBS");  // the configuration's name is the one shown

  clock().AdvanceSeconds(12 * 60);
  TimeAccounting();  // as the input loop keeps it
  EXPECT_EQ(RunDoor(+[] { DoorExit("Y"); }), 0);
  EXPECT_EQ(ReadFile("node1/tribbs.sys"), JoinLines(WithLines(lines, {{7, "48"}}), "\r\n"));
  EXPECT_EQ(ReadFile("JMBLIN.ERR"), "");
  EXPECT_EQ(FileNamesIn(dir() / "node1"), std::vector<std::string>{"tribbs.sys"});
}

}  // namespace
}  // namespace door::test
