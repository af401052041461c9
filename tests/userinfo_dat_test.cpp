// USERINFO.DAT: read over the DOOR.SYS beside it, written back line for line
// with the caller's time and the log-off mark; the DOOR.SYS stays as it was.
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_error.h"
#include "base/door_state.h"
#include "support/case_names.h"
#include "display/status_line.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "getsys/userinfo_dat_table.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "support/line_file_test.h"
#include "putsys/drop_writers.h"
#include "support/sample_door_sys.h"
#include "support/command_tail.h"
#include "support/door_test.h"
#include "support/test_link.h"

namespace door::test {
namespace {

// A remote caller's file, every line a value that comes back unchanged when
// nothing about the call changed.
const std::vector<std::string> kFullFile = {
    "DANA WHITFIELD",  // 1 caller's name
    "19200",           // 2 connect speed
    "MNP",             // 3
    "Y",               // 4 ANSI in non-graphics mode
    "N",               // 5 error-correcting link
    "13:58 12-21-94",  // 6 logon time
    "COLOR",           // 7
    "45",              // 8 minutes left
    "DW",              // 9
    "24",              // 10
    "3",               // 11
    "NOVICE",          // 12
    "1",               // 13
    "PRO",             // 14
    "DANA W",          // 15 alias
    "N",               // 16 log-off mark
    "123456",          // 17
    "654321",          // 18
    "12-18-94",        // 19 last new-files scan
};

// The DOOR.SYS that a board writes beside it, LF-only in lower case.
const std::string kDoorSysBeside = JoinLines(SampleDoorSysLines());

// As start-up reads the two: the DOOR.SYS of the same directory first, then
// USERINFO.DAT over it.
void ReadItsDoorSys() {
  const std::string path = ds.dropFilePath;
  ds.dropFilePath = path.substr(0, path.size() - 12) + "DOOR.SYS";
  ReadDropFileAs(DropFileType::DoorSys);
  ds.dropFilePath = path;
}

void ReadAfterItsDoorSys() {
  ReadItsDoorSys();
  ReadDropFileAs(DropFileType::UserinfoDat);
}

const LineFormat kUserinfo{"userinfo.dat", "USERINFO.DAT", DropFileType::UserinfoDat, &kFullFile,
                           ReadItsDoorSys};

class UserinfoDatTest : public LineFileTest {
 protected:
  UserinfoDatTest() : LineFileTest(kUserinfo) {}
  void SetUp() override {
    LineFileTest::SetUp();
    WriteFile("door.sys", kDoorSysBeside);
  }
};

TEST(UserinfoDatTable, EveryLineIsReadAndWrittenBack) {
  ExpectEveryLineReadAndWritten(kUserinfoDat);
}

TEST_F(UserinfoDatTest, ItsLinesReplaceWhatDoorSysGaveAndTheRestStays) {
  ReadLines(kFullFile);
  EXPECT_EQ(ds.dropFileType, DropFileType::UserinfoDat);
  // From USERINFO.DAT, over the DOOR.SYS values.
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.connectSpeed, "19200");
  EXPECT_EQ(ds.callInfoLine27, "MNP");
  EXPECT_EQ(ds.ansiNgText, "Y");
  EXPECT_EQ(ds.errorCorrected, 0);  // DOOR.SYS line 38 said Y
  EXPECT_EQ(ds.logonTimeText, "13:58 12-21-94");
  EXPECT_EQ(ds.loginTime, "13:58");
  EXPECT_EQ(ds.loginMinute, 13 * 60 + 58);
  EXPECT_EQ(ds.callInfoLine10, "COLOR");
  EXPECT_EQ(ds.timeLeftAtStart, 45);
  EXPECT_EQ(ds.userInfoLine9, "DW");
  EXPECT_EQ(ds.userInfoLine10, 24);
  EXPECT_EQ(ds.userInfoLine11, 3);
  EXPECT_EQ(ds.userInfoLine12, "NOVICE");
  EXPECT_EQ(ds.userInfoLine13, 1);
  EXPECT_EQ(ds.callInfoLine36, "PRO");
  EXPECT_EQ(ds.alias, "DANA W");
  EXPECT_EQ(ds.userInfoLogOffFlag, "N");
  EXPECT_EQ(ds.userInfoLine17, 123456);
  EXPECT_EQ(ds.userInfoLine18, 654321);
  EXPECT_EQ(ds.lastScanDate, "12-18-94");
  // Only DOOR.SYS carries these.
  EXPECT_EQ(ds.comPortName, "COM1:");
  EXPECT_EQ(ds.comPort, 1);
  EXPECT_EQ(ds.nodeNumber, 1);
  EXPECT_EQ(ds.lockedSpeed, "38400");
  EXPECT_EQ(ds.securityLevel, 100);
  EXPECT_EQ(ds.city, "ANYTOWN, ST");
  EXPECT_EQ(ds.graphicsMode, "GR");
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.screenDisplay, -1);
  EXPECT_EQ(ds.lastCallDate, "12-20-94");
}

// After a call, only the lines of what changed differ from what was read,
// and the DOOR.SYS beside the file is never rewritten.

class UserinfoDatWriteBack : public UserinfoDatTest,
                             public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(UserinfoDatWriteBack, OnlyChangedLinesDiffer) {
  CheckWriteBack(GetParam());
  EXPECT_EQ(ReadFile("door.sys"), kDoorSysBeside);
}

TEST_F(UserinfoDatTest, LogOffMarkIsSetByTheWriteBackAtExit) {
  ReadLines(kFullFile);
  ds.timeLeft = ds.timeLeftAtStart;
  ds.logOffRequested = 1;
  WriteDropFile();
  EXPECT_EQ(ds.userInfoLogOffFlag, "Y");
  EXPECT_EQ(CrLfLines(ReadFile("userinfo.dat")), WithLines(kFullFile, {{16, "Y"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UserinfoDatWriteBack,
    ::testing::Values(
        WriteBackCase{"NothingChanged", [] {}, {}},
        WriteBackCase{"TimeSpent", [] { ds.timeLeft = 31; }, {{8, "31"}}},
        WriteBackCase{"LogOff", [] { ds.logOffRequested = 1; }, {{16, "Y"}}},
        // Fields that only DOOR.SYS carries go nowhere.
        WriteBackCase{"DoorSysFieldsChanged",
                      [] {
                        ds.securityLevel = 120;
                        ds.pageBell = -1;
                      },
                      {}}),
    [](const ::testing::TestParamInfo<WriteBackCase>& param) { return param.param.name; });

// Single lines whose reading or writing is more than a plain field.
class UserinfoDatLine : public UserinfoDatTest,
                        public ::testing::WithParamInterface<OneLineCase> {};

TEST_P(UserinfoDatLine, ReadsAndWritesBack) {
  CheckOneLine(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UserinfoDatLine,
    ::testing::Values(
        // line 2 is the connect speed whatever DOOR.SYS said.
        OneLineCase{2, "LOCAL", [] { EXPECT_EQ(ds.connectSpeed, "LOCAL"); }, "LOCAL"},
        // line 5: "Y" exactly, over DOOR.SYS line 38 either way.
        OneLineCase{5, "Y", [] { EXPECT_EQ(ds.errorCorrected, -1); }, "Y"},
        OneLineCase{5, "y", [] { EXPECT_EQ(ds.errorCorrected, 0); }, "N"},
        // line 6: the time of the call is its first five characters without
        // blanks; the line itself goes back as read.
        OneLineCase{6, "9:30 am",
                 [] {
                   EXPECT_EQ(ds.loginTime, "9:30");
                   EXPECT_EQ(ds.loginMinute, 9 * 60 + 30);
                 },
                 "9:30 am"},
        OneLineCase{6, "",
                 [] {
                   EXPECT_EQ(ds.loginTime, "");
                   EXPECT_EQ(ds.loginMinute, 0);
                 },
                 ""},
        // line 16 goes back as read when there was no log-off.
        OneLineCase{16, "X", [] { EXPECT_EQ(ds.userInfoLogOffFlag, "X"); }, "X"},
        // numbers without blanks or leading zeros, 32 bits on lines 17 and 18.
        OneLineCase{17, "  0042", [] { EXPECT_EQ(ds.userInfoLine17, 42); }, "42"},
        OneLineCase{18, "2000000000", [] { EXPECT_EQ(ds.userInfoLine18, 2000000000); },
                 "2000000000"},
        OneLineCase{10, " 7 ", [] { EXPECT_EQ(ds.userInfoLine10, 7); }, "7"},
        // texts lose their outer blanks.
        OneLineCase{19, "  12-18-94  ", [] { EXPECT_EQ(ds.lastScanDate, "12-18-94"); }, "12-18-94"},
        OneLineCase{1, " DANA WHITFIELD ", [] { EXPECT_EQ(ds.userName, "DANA WHITFIELD"); },
                 "DANA WHITFIELD"}),
    [](const auto& p) {
      return CaseName(p.index, "line" + std::to_string(p.param.line) + "_" + p.param.text);
    });

TEST_F(UserinfoDatTest, LogOffMarksLine16WhateverItHeld) {
  for (const char* held : {"N", "Y", "", "X"}) {
    ReadWith({{16, held}});
    ds.timeLeft = ds.timeLeftAtStart;
    ds.logOffRequested = 1;
    EXPECT_EQ(WriteBack().at(15), "Y") << "held " << held;
  }
}

TEST_F(UserinfoDatTest, ShortFileReadsEmptyOverDoorSysAndIsWrittenWhole) {
  const std::vector<std::string> first7(kFullFile.begin(), kFullFile.begin() + 7);
  ReadLines(first7);
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.timeLeftAtStart, 0);
  EXPECT_EQ(ds.alias, "");  // DOOR.SYS said JQ
  EXPECT_EQ(ds.lastScanDate, "");
  EXPECT_EQ(ds.userInfoLine18, 0);

  ds.timeLeft = 0;
  std::vector<std::string> expected = first7;
  for (const char* rest : {"0", "", "0", "0", "", "0", "", "", "", "0", "0", ""})
    expected.push_back(rest);
  EXPECT_EQ(WriteBack(), expected);
}

// In a node directory of its own, named as the configuration names it, the
// last line without its end; only USERINFO.DAT is replaced.
TEST_F(UserinfoDatTest, NodeDirectoryFilesFoundAndOnlyUserinfoReplaced) {
  std::filesystem::create_directory(dir() / "node2");
  WriteFile("node2/door.sys", kDoorSysBeside);
  std::string userinfo = JoinLines(kFullFile);
  userinfo.pop_back();
  WriteFile("node2/userinfo.dat", userinfo);
  ds.dropFilePath = "NODE2\\USERINFO.DAT";
  ReadAfterItsDoorSys();
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.lastScanDate, "12-18-94");

  ds.timeLeft = 40;
  WriteDropFile();
  EXPECT_EQ(ReadFile("node2/userinfo.dat"), JoinLines(WithLines(kFullFile, {{8, "40"}}), "\r\n"));
  EXPECT_EQ(ReadFile("node2/door.sys"), kDoorSysBeside);
  EXPECT_EQ(FileNamesIn(dir() / "node2"), (std::vector<std::string>{"door.sys", "userinfo.dat"}));
}

TEST_F(UserinfoDatTest, MissingFileReportsError53AtLocation75) {
  ds.dropFilePath = "USERINFO.DAT";
  EXPECT_EQ(RunDoor(+[] { ReadAfterItsDoorSys(); }), 0);
  EXPECT_EQ(ds.dropFileType, DropFileType::UserinfoDat);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  53  in Line 75  ON 12-21-1994 AT 14:05:13: USERINFO.DAT: No such file or directory\r\n");
}

TEST_F(UserinfoDatTest, NumberTooBigForItsFieldEndsInOverflowAtTheReader) {
  const DoorFailure failure = FailureOf([this] { ReadWith({{11, "40000"}}); });
  EXPECT_EQ(failure.errorNumber, 6);
  EXPECT_EQ(failure.location, 75);
}

TEST_F(UserinfoDatTest, WriteThatFailsIsTrappedAtTheWritersLocation) {
  ReadLines(kFullFile);
  ds.dropFilePath = "NO-SUCH-DIR\\USERINFO.DAT";
  const DoorFailure failure = FailureOf([] { WriteDropFileAs(DropFileType::UserinfoDat); });
  EXPECT_NE(failure.errorNumber, 0);
  EXPECT_EQ(failure.location, 76);
}

// The whole call through start-up and shutdown: DOOR.SYS of the directory
// first, the caller logged off at the end, exit code 1 for the BBS.
using UserinfoDatCall = UserinfoDatTest;

TEST_F(UserinfoDatCall, StartsFromBothFilesAndLogsOffWithExitCode1) {
  std::filesystem::create_directory(dir() / "bbs");
  const std::string doorSys = JoinLines(SampleDoorSysLines({.port = "COM0"}));
  WriteFile("bbs/door.sys", doorSys);
  WriteFile("bbs/userinfo.dat", JoinLines(WithLines(kFullFile, {{2, "LOCAL"}})));
  WriteFile("kivo.cfg", JoinLines({"bbs/userinfo.dat", "Kivo BBS", "Sam", "Sysop"}));
  SetCommandTail("kivo.cfg");
  ds.doorName = "BBS Kivo";

  EXPECT_EQ(RunDoor(+[] { DoorInit(); }), 0);
  EXPECT_EQ(ds.dropFileType, DropFileType::UserinfoDat);
  EXPECT_EQ(ds.dropFilePath, "BBS/USERINFO.DAT");
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.firstName, "DANA");
  EXPECT_EQ(ds.localMode, 1);

  clock().AdvanceSeconds(5 * 60);
  TimeAccounting();  // as the input loop keeps it
  EXPECT_EQ(RunDoor(+[] { DoorExit("G"); }), 1);
  EXPECT_EQ(CrLfLines(ReadFile("bbs/userinfo.dat")),
            WithLines(kFullFile, {{2, "LOCAL"}, {8, "40"}, {16, "Y"}}));
  EXPECT_EQ(ReadFile("bbs/door.sys"), doorSys);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"), "");
}

// On standard input and output (/FD) the call is never local, and the
// speed the board wrote on line 2 goes back as it was, not the DOOR.SYS one.
TEST_F(UserinfoDatCall, FossilCallKeepsLine2AsTheBoardWroteIt) {
  WriteFile("door.sys", JoinLines(SampleDoorSysLines({.port = "COM0", .speed = "38400"})));
  WriteFile("userinfo.dat", JoinLines(WithLines(kFullFile, {{2, "LOCAL"}})));
  WriteFile("kivo.cfg", JoinLines({"userinfo.dat", "Kivo BBS", "Sam", "Sysop"}));
  SetCommandTail("kivo.cfg /FD");
  UseTestLink();
  ds.doorName = "BBS Kivo";

  EXPECT_EQ(RunDoor(+[] { DoorInit(); }), 0);
  EXPECT_EQ(ds.localMode, 0);
  ds.timeLeft = ds.timeLeftAtStart;
  WriteDropFile();
  EXPECT_EQ(CrLfLines(ReadFile("userinfo.dat")), WithLines(kFullFile, {{2, "LOCAL"}}));
}

}  // namespace
}  // namespace door::test
