// DOOR.SYS: read into the door record and written back line for line.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "support/case_names.h"
#include "dropfile/drop_registry.h"
#include "support/line_file_test.h"
#include "display/status_line.h"
#include "getsys/door_sys_table.h"
#include "getsys/drop_files.h"
#include "putsys/drop_writers.h"
#include "support/door_test.h"
#include "support/files.h"
#include "support/text.h"

namespace door::test {
namespace {

// A remote caller's file as a BBS writes it, every line a value that comes
// back unchanged when nothing about the call changed.
const std::vector<std::string> kFullFile = {
    "COM1:",              // 1 port
    "38400",              // 2 connect speed
    "8",                  // 3 data bits
    "2",                  // 4 node
    "57600",              // 5 locked speed
    "Y",                  // 6 screen display
    "N",                  // 7 printer
    "Y",                  // 8 page bell
    "Y",                  // 9 caller alarm
    "JOHN Q PUBLIC",      // 10
    "SPRINGFIELD, IL",    // 11
    "217-555-1212",       // 12
    "217-555-3434",       // 13
    "OPEN SESAME",        // 14 password
    "110",                // 15 security level
    "42",                 // 16 times on
    "12-20-94",           // 17 last call date
    "3600",               // 18 seconds left
    "60",                 // 19 minutes left
    "GR",                 // 20 graphics
    "23",                 // 21 screen length
    "N",                  // 22 expert
    "1,2,3,7",            // 23 conferences
    "3",                  // 24 conference
    "12-31-99",           // 25 expiration
    "17",                 // 26 user record
    "Z",                  // 27 protocol
    "5",                  // 28 uploads
    "120",                // 29 downloads
    "240",                // 30 daily K
    "2048",               // 31 max daily K
    "04-01-60",           // 32 birth date
    "C:\\BBS\\",          // 33 main dir
    "C:\\BBS\\GEN\\",     // 34 general dir
    "JANE SYSOP",         // 35
    "JQP",                // 36 alias
    "02:00",              // 37 event time
    "Y",                  // 38 error-correcting
    "N",                  // 39 ANSI in NG
    "Y",                  // 40 record locking
    "7",                  // 41 default colour
    "0",                  // 42 time credits
    "12-19-94",           // 43 last scan
    "13:53",              // 44 time of this call
    "19:42",              // 45 time of last call
    "9999",               // 46 max daily files
    "3",                  // 47 files today
    "1024",               // 48 K up
    "81920",              // 49 K down
    "Likes slide shows",  // 50 comment
    "12",                 // 51 doors opened
    "4",                  // 52 messages left
};

const LineFormat kDoorSysFormat{"DOOR.SYS", "DOOR.SYS", DropFileType::DoorSys, &kFullFile};

// The shared line-file fixture, with CR LF lines unless a test says
// otherwise (as DOS boards write DOOR.SYS).
class DoorSysTest : public LineFileTest {
 protected:
  DoorSysTest() : LineFileTest(kDoorSysFormat) {}
  void ReadLines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    LineFileTest::ReadLines(lines, end);
  }
  // Reads kFullFile with one line replaced.
  void ReadWithLine(int line, const std::string& text) {
    ReadLines(WithLines(kFullFile, {{line, text}}));
  }
};

// A row without its reader or writer would crash the first call that
// reaches it, so every row of the table must name both.
TEST(DoorSysTable, EveryLineIsReadAndWrittenBack) { ExpectEveryLineReadAndWritten(kDoorSys); }

TEST_F(DoorSysTest, FullFileFillsTheRecord) {
  ReadLines(kFullFile);
  EXPECT_EQ(ds.dropFileType, DropFileType::DoorSys);
  EXPECT_EQ(ds.comPortName, "COM1:");
  EXPECT_EQ(ds.comPort, 1);
  EXPECT_EQ(ds.localMode, 0);
  EXPECT_EQ(ds.connectSpeed, "38400");
  EXPECT_EQ(ds.doorSysSpeed, "38400");
  EXPECT_EQ(ds.dataBits, 8);
  EXPECT_EQ(ds.nodeNumber, 2);
  EXPECT_EQ(ds.lockedSpeed, "57600");
  EXPECT_EQ(ds.screenDisplay, -1);
  EXPECT_EQ(ds.printerOn, 0);
  EXPECT_EQ(ds.pageBell, -1);
  EXPECT_EQ(ds.callerAlarm, -1);
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(ds.city, "SPRINGFIELD, IL");
  EXPECT_EQ(ds.password, "OPEN SESAME");
  EXPECT_EQ(ds.securityLevel, 110);
  EXPECT_EQ(ds.timesOn, 42);
  EXPECT_EQ(ds.lastCallDate, "12-20-94");
  EXPECT_EQ(ds.secondsLeftText, "3600");
  EXPECT_EQ(ds.timeLeftAtStart, 60);
  EXPECT_EQ(ds.graphicsMode, "GR");
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.screenLength, 23);
  EXPECT_EQ(ds.conference, "3");
  EXPECT_EQ(ds.userRecord, 17);
  EXPECT_EQ(ds.downloads, 120);
  EXPECT_EQ(ds.maxDailyDownloadK, 2048);
  EXPECT_EQ(ds.mainDirPath, "C:\\BBS\\");
  EXPECT_EQ(ds.genDirPath, "C:\\BBS\\GEN\\");
  EXPECT_EQ(ds.doorSysSysopName, "JANE SYSOP");
  EXPECT_EQ(ds.alias, "JQP");
  EXPECT_EQ(ds.errorCorrected, -1);
  EXPECT_EQ(ds.ansiNgText, "N");
  EXPECT_EQ(ds.recordLockingText, "Y");
  EXPECT_EQ(ds.loginTime, "13:53");
  EXPECT_EQ(ds.loginMinute, 13 * 60 + 53);
  EXPECT_EQ(ds.downloadKTotal, 81920);
  EXPECT_EQ(ds.comment, "Likes slide shows");
  EXPECT_EQ(ds.messagesLeft, 4);
}

// After a call, only the lines of what changed differ from what was read.
class DoorSysWriteBack : public DoorSysTest,
                         public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(DoorSysWriteBack, OnlyChangedLinesDiffer) {
  ReadLines(kFullFile);
  ds.timeLeft = ds.timeLeftAtStart;
  GetParam().change();
  const std::vector<std::string> written = WriteBack();
  ASSERT_EQ(written.size(), kFullFile.size());
  for (size_t i = 0; i < kFullFile.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const auto changed = GetParam().changedLines.find(line);
    const std::string expected = changed == GetParam().changedLines.end() ? kFullFile[i]
                                                                          : changed->second;
    EXPECT_EQ(written[i], expected) << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DoorSysWriteBack,
    ::testing::Values(
        WriteBackCase{"NothingChanged", [] {}, {}},
        WriteBackCase{"TimeSpent", [] { ds.timeLeft = 48; }, {{19, "48"}}},
        WriteBackCase{"SwitchesToggled",
                      [] {
                        ds.screenDisplay = 0;
                        ds.printerOn = -1;
                        ds.pageBell = 0;
                        ds.callerAlarm = 0;
                      },
                      {{6, "N"}, {7, "Y"}, {8, "N"}, {9, "N"}}},
        WriteBackCase{"LevelAndTime",
                      [] {
                        ds.securityLevel = 115;
                        ds.timeLeft = 0;
                      },
                      {{15, "115"}, {19, "0"}}}),
    [](const ::testing::TestParamInfo<WriteBackCase>& param) { return param.param.name; });

TEST_F(DoorSysTest, LoneLineFeedsReadLikeCrLf) {
  ReadLines(kFullFile, "\n");
  EXPECT_EQ(ds.comPortName, "COM1:");
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(ds.messagesLeft, 4);
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack(), kFullFile);
}

// A Ctrl-Z inside a field is data: the file goes on after it and is
// written back whole.
TEST_F(DoorSysTest, CtrlZInsideAFieldIsKeptAndTheFileWrittenBackWhole) {
  std::vector<std::string> lines = kFullFile;
  lines[10] = "Lake\x1a" "side, MN";
  ReadLines(lines);
  EXPECT_EQ(ds.city, "Lake\x1a" "side, MN");
  EXPECT_EQ(ds.timeLeftAtStart, 60);
  EXPECT_EQ(ds.messagesLeft, 4);
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack(), lines);
}

TEST_F(DoorSysTest, SysopGivenTimeReachesLine19ButNotLine18) {
  // The door started at 14:05 with 60 minutes; 12 minutes later the sysop
  // has given 5 more.
  DoorStartedMinutesAgo(0);
  ReadLines(kFullFile);
  clock().AdvanceSeconds(12 * 60);
  ds.timeAdjust = -5;
  TimeAccounting();
  const std::vector<std::string> written = WriteBack();
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[18], "53");
  EXPECT_EQ(written[17], "3600");
}

TEST_F(DoorSysTest, ShortFileReadsEmptyAndIsWrittenWith32Lines) {
  const std::vector<std::string> first31(kFullFile.begin(), kFullFile.begin() + 31);
  ReadLines(first31);
  EXPECT_EQ(ds.birthDate, "");
  EXPECT_EQ(ds.mainDirPath, "");
  EXPECT_EQ(ds.messagesLeft, 0);
  EXPECT_EQ(ds.downloadKTotal, 0);
  // No time of the call in the file: the door takes its own start.
  EXPECT_EQ(ds.loginTime, "14:05");
  EXPECT_EQ(ds.loginMinute, 14 * 60 + 5);

  ds.timeLeft = ds.timeLeftAtStart;
  std::vector<std::string> expected = first31;
  expected.push_back("");
  EXPECT_EQ(WriteBack(), expected);
}

// The BBS's own rule: the file ends where a directory path is missing. A
// file that holds more lines than the rule gives keeps them all: Unix boards
// write blank paths and then lines 35 to 52.
struct DirCase {
  const char* name;
  size_t fileLines;
  const char* mainDir;
  const char* genDir;
  size_t lines;
};

void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

class DoorSysDirectories : public DoorSysTest, public ::testing::WithParamInterface<DirCase> {};

TEST_P(DoorSysDirectories, DecideTheLineCount) {
  std::vector<std::string> lines(kFullFile.begin(), kFullFile.begin() + GetParam().fileLines);
  if (lines.size() > 32) lines[32] = GetParam().mainDir;
  if (lines.size() > 33) lines[33] = GetParam().genDir;
  ReadLines(lines);
  ds.timeLeft = ds.timeLeftAtStart;
  const std::vector<std::string> written = WriteBack();
  ASSERT_EQ(written.size(), GetParam().lines);
  for (size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i], BlanksTrimmed(lines[i])) << "line " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DoorSysDirectories,
    ::testing::Values(DirCase{"Both", 52, "C:\\BBS\\", "C:\\GEN\\", 52},
                      DirCase{"MainOnlyIn33Lines", 33, "C:\\BBS\\", "", 33},
                      DirCase{"BlankMainIn33Lines", 33, "", "", 33},
                      DirCase{"MainOnlyInAWholeFile", 52, "C:\\BBS\\", "", 52},
                      DirCase{"GeneralOnlyInAWholeFile", 52, "", "C:\\GEN\\", 52},
                      DirCase{"BlankPathsInAWholeFile", 52, "   ", "", 52},
                      // More lines follow line 34, so its Ctrl-Z is data.
                      DirCase{"CtrlZGeneralBeforeMoreLines", 52, "C:\\BBS\\", "\x1a", 52}),
    [](const auto& param) { return std::string(param.param.name); });

// Single lines whose reading is more than a plain field.
class DoorSysLine : public DoorSysTest, public ::testing::WithParamInterface<OneLineCase> {};

TEST_P(DoorSysLine, ReadsAndWritesBack) {
  const OneLineCase& c = GetParam();
  ReadWithLine(c.line, c.text);
  c.check();
  ds.timeLeft = ds.timeLeftAtStart;
  const std::vector<std::string> written = WriteBack();
  ASSERT_GE(written.size(), static_cast<size_t>(c.line));
  EXPECT_EQ(written[static_cast<size_t>(c.line) - 1], c.writtenBack);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DoorSysLine,
    ::testing::Values(
        // line 17: mm/dd/yy becomes mm-dd-yy, also from a four-digit year.
        OneLineCase{17, "06/15/94", [] { EXPECT_EQ(ds.lastCallDate, "06-15-94"); }, "06-15-94"},
        OneLineCase{17, "06/15/1994", [] { EXPECT_EQ(ds.lastCallDate, "06-15-94"); }, "06-15-94"},
        // Too short to hold the date: kept as the BBS wrote it.
        OneLineCase{17, "6/5/94", [] { EXPECT_EQ(ds.lastCallDate, "6/5/94"); }, "6/5/94"},
        OneLineCase{17, "", [] { EXPECT_EQ(ds.lastCallDate, ""); }, ""},
        // line 20: upper-cased; GR and RIP are colour.
        OneLineCase{20, "gr", [] { EXPECT_EQ(ds.colorMode, -1); }, "GR"},
        OneLineCase{20, "Rip", [] { EXPECT_EQ(ds.colorMode, -1); }, "RIP"},
        OneLineCase{20, "NG", [] { EXPECT_EQ(ds.colorMode, 0); }, "NG"},
        OneLineCase{20, "7E", [] { EXPECT_EQ(ds.colorMode, 0); }, "7E"},
        OneLineCase{20, "GRX", [] { EXPECT_EQ(ds.colorMode, 0); }, "GRX"},
        // line 24 loses its leading blanks.
        OneLineCase{24, "  1", [] { EXPECT_EQ(ds.conference, "1"); }, "1"},
        // flags are "Y" exactly.
        OneLineCase{7, "Y", [] { EXPECT_EQ(ds.printerOn, -1); }, "Y"},
        OneLineCase{7, "y", [] { EXPECT_EQ(ds.printerOn, 0); }, "N"},
        OneLineCase{7, "YES", [] { EXPECT_EQ(ds.printerOn, 0); }, "N"},
        OneLineCase{38, "", [] { EXPECT_EQ(ds.errorCorrected, 0); }, "N"},
        // numbers are written without leading blanks or zeros.
        OneLineCase{16, " 007", [] { EXPECT_EQ(ds.timesOn, 7); }, "7"},
        OneLineCase{15, "2000000", [] { EXPECT_EQ(ds.securityLevel, 2000000); }, "2000000"},
        OneLineCase{21, "24 lines", [] { EXPECT_EQ(ds.screenLength, 24); }, "24"},
        // texts are stored without their outer blanks.
        OneLineCase{10, "  JOHN Q PUBLIC  ", [] { EXPECT_EQ(ds.userName, "JOHN Q PUBLIC"); },
                 "JOHN Q PUBLIC"},
        // line 44: the time of the call and its minute.
        OneLineCase{44, "09:30", [] { EXPECT_EQ(ds.loginMinute, 570); }, "09:30"},
        OneLineCase{44, "", [] { EXPECT_EQ(ds.loginTime, "14:05"); }, "14:05"}),
    [](const auto& p) {
      return CaseName(p.index, "line" + std::to_string(p.param.line) + "_" + p.param.text);
    });

// Line 1 decides between a remote and a local call; lines 1 and 2 are
// written back as they were read either way.
struct PortCase {
  const char* name;
  int16_t comPort;  // 0: a local call
};

void PrintTo(const PortCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class DoorSysPort : public DoorSysTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(DoorSysPort, DecidesLocalOrRemote) {
  const PortCase& c = GetParam();
  ReadWithLine(1, c.name);
  EXPECT_EQ(ds.comPort, c.comPort);
  if (c.comPort == 0) {
    EXPECT_EQ(ds.localMode, 1);
    EXPECT_EQ(ds.connectSpeed, "LOCAL");
  } else {
    EXPECT_EQ(ds.localMode, 0);
    EXPECT_EQ(ds.connectSpeed, "38400");
  }
  ds.timeLeft = ds.timeLeftAtStart;
  const std::vector<std::string> written = WriteBack();
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written[0], c.name);
  EXPECT_EQ(written[1], "38400");
}

INSTANTIATE_TEST_SUITE_P(Ports, DoorSysPort,
                         ::testing::Values(PortCase{"COM1:", 1}, PortCase{"COM1", 1},
                                           PortCase{"COM15", 15}, PortCase{"COM0", 0},
                                           PortCase{"COM16", 0}, PortCase{"LOCAL", 0},
                                           PortCase{"COM-1", 0}, PortCase{"COM99999", 0},
                                           PortCase{"COM", 0}, PortCase{"", 0}),
                         [](const auto& p) { return CaseName(p.index, p.param.name); });

TEST_F(DoorSysTest, NumberTooBigForItsFieldEndsInOverflowAtTheReader) {
  std::vector<std::string> lines = kFullFile;
  lines[15] = "40000";  // times on is a 16-bit field
  WriteFile("DOOR.SYS", JoinLines(lines, "\r\n"));
  ds.dropFilePath = "DOOR.SYS";
  try {
    ReadDropFileAs(DropFileType::DoorSys);
    FAIL() << "an out-of-range number was accepted";
  } catch (const DoorFailure& f) {
    EXPECT_EQ(f.errorNumber, 6);
    EXPECT_EQ(f.location, 30);
  }
}

TEST_F(DoorSysTest, LowerCaseFileFoundAndReplacedInPlace) {
  std::filesystem::create_directory(dir() / "node1");
  WriteFile("node1/door.sys", JoinLines(kFullFile, "\r\n"));
  ds.dropFilePath = "NODE1\\DOOR.SYS";
  ReadDropFileAs(DropFileType::DoorSys);
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");

  ds.timeLeft = 33;
  WriteDropFileAs(DropFileType::DoorSys);
  std::vector<std::string> expected = kFullFile;
  expected[18] = "33";
  EXPECT_EQ(ReadFile("node1/door.sys"), JoinLines(expected, "\r\n"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir() / "node1"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"door.sys"});
}

TEST_F(DoorSysTest, FailedWriteLeavesTheOldFileWhole) {
  const std::string original = JoinLines(kFullFile, "\r\n");
  ReadLines(kFullFile);
  ds.timeLeft = 5;

  // The child may write only a few bytes to any file, so the new DOOR.SYS
  // cannot be written completely.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    int code = 100;
    try {
      WriteDropFileAs(DropFileType::DoorSys);
    } catch (const DoorFailure& f) {
      code = f.errorNumber == 61 && f.location == 31 ? 0 : 101;
    } catch (...) {
      code = 102;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "100: write reported success, 101: wrong failure";
  EXPECT_EQ(ReadFile("DOOR.SYS"), original);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir())) ++files;
  EXPECT_EQ(files, 1u) << "a temporary file was left beside DOOR.SYS";
}

TEST_F(DoorSysTest, KeepsPermissionsOfTheReplacedFile) {
  ReadLines(kFullFile);
  std::filesystem::permissions(dir() / "DOOR.SYS", std::filesystem::perms(0640));
  ds.timeLeft = 1;
  WriteDropFileAs(DropFileType::DoorSys);
  EXPECT_EQ(std::filesystem::status(dir() / "DOOR.SYS").permissions(),
            std::filesystem::perms(0640));
}

TEST_F(DoorSysTest, MissingFileReportsError53AtLocation30) {
  ds.dropFilePath = "DOOR.SYS";
  std::string shown;
  uint8_t attr = 0;
  int64_t shownUntilMs = 0;
  clock().onWait = [&](ManualClock& c) {
    const std::string row = ScreenText(19, 20, 46);
    if (row == "Error reading System File!!") {
      shown = row;
      attr = ScreenAttr(19, 20);
      shownUntilMs = c.ElapsedMs();
    }
  };
  EXPECT_EQ(ExpectEnd([] { ReadDropFileAs(DropFileType::DoorSys); }), 0);
  EXPECT_EQ(ds.dropFileType, DropFileType::DoorSys);
  EXPECT_EQ(shown, "Error reading System File!!");
  EXPECT_EQ(attr, 0x0C);  // light red on black
  EXPECT_GE(shownUntilMs, 3900);
  EXPECT_LE(shownUntilMs, 4100);
  const std::string errors = ReadFile("JMBLIN.ERR");
  EXPECT_EQ(errors.rfind("Jambline: ERROR #  53  in Line 30  ON 12-21-1994 AT ", 0), 0u)
      << errors;
}

}  // namespace
}  // namespace door::test
