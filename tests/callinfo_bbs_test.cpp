// CALLINFO.BBS: read into the door record and written back line for line.
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "base/door_state.h"
#include "display/status_line.h"
#include "support/line_file_test.h"
#include "putsys/drop_writers.h"

namespace door::test {
namespace {

// A remote caller at 9600 on COM1, every line a value that comes back
// unchanged when nothing about the call changed.
const std::vector<std::string> kFullFile = {
    "DANA WHITFIELD",  // 1
    "3",               // 2 speed code: 9600
    "PORTLAND, ME",    // 3
    "110",             // 4 security level
    "45",              // 5 minutes left
    "COLOR",           // 6
    "OPEN SESAME",     // 7 password
    "17",              // 8 user record
    "12",              // 9 minutes used
    "1",               // 10
    "13:53",           // 11 logon time
    "1,2,3",           // 12 conferences
    "3",               // 13 files today
    "2048",            // 14 max daily K
    "240",             // 15 daily K
    "0",               // 16
    "207-555-1212",    // 17
    "12/20/94",        // 18
    "N",               // 19 expert
    "Z",               // 20 protocol
    "12-19-94",        // 21 last scan
    "42",              // 22 times on
    "23",              // 23 screen length
    "0",               // 24
    "5",               // 25 uploads
    "120",             // 26 downloads
    "8",               // 27
    "REMOTE",          // 28
    "COM1",            // 29
    "04/01/60",        // 30 birth date
    "38400",           // 31 locked speed
    "0",               // 32
    "USR 14400 MNP5",  // 33 modem
    "0",               // 34
    "2",               // 35 node
    "1",               // 36
};

const LineFormat kCallinfo{"callinfo.bbs", "CALLINFO.BBS", DropFileType::CallinfoBbs,
                         &kFullFile};

class CallinfoTest : public LineFileTest {
 protected:
  CallinfoTest() : LineFileTest(kCallinfo) {}
};

TEST_F(CallinfoTest, FullFileFillsTheRecord) {
  ReadLines(kFullFile);
  EXPECT_EQ(ds.dropFileType, DropFileType::CallinfoBbs);
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.connectSpeed, "9600");
  EXPECT_EQ(ds.localMode, 0);
  EXPECT_EQ(ds.city, "PORTLAND, ME");
  EXPECT_EQ(ds.securityLevel, 110);
  EXPECT_EQ(ds.timeLeftAtStart, 45);
  EXPECT_EQ(ds.graphicsMode, "COLOR");
  // Flags in the record differ in their set value: colorMode and errorCorrected hold -1, but
  // localMode holds 1, so a test against 1 would not fit them all.
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.password, "OPEN SESAME");
  EXPECT_EQ(ds.userRecord, 17);
  EXPECT_EQ(ds.minutesUsed, 12);
  EXPECT_EQ(ds.logonTimeText, "13:53");
  EXPECT_EQ(ds.loginTime, "13:53");
  EXPECT_EQ(ds.loginMinute, 13 * 60 + 53);
  EXPECT_EQ(ds.conferencesJoined, "1,2,3");
  EXPECT_EQ(ds.filesToday, 3);
  EXPECT_EQ(ds.maxDailyDownloadK, 2048);
  EXPECT_EQ(ds.dailyDownloadK, 240);
  EXPECT_EQ(ds.homePhone, "207-555-1212");
  EXPECT_EQ(ds.callInfoDateText, "12/20/94");
  EXPECT_EQ(ds.lastCallDate, "12-20-94");
  EXPECT_EQ(ds.timesOn, 42);
  EXPECT_EQ(ds.screenLength, 23);
  EXPECT_EQ(ds.uploads, 5);
  EXPECT_EQ(ds.downloads, 120);
  EXPECT_EQ(ds.comPortName, "COM1");
  EXPECT_EQ(ds.comPort, 1);
  EXPECT_EQ(ds.birthDate, "04/01/60");
  EXPECT_EQ(ds.lockedSpeed, "38400");
  EXPECT_EQ(ds.modemType, "USR 14400 MNP5");
  EXPECT_EQ(ds.errorCorrected, -1);
  EXPECT_EQ(ds.nodeNumber, 2);
  EXPECT_EQ(ds.screenDisplay, -1);
}

class CallinfoWriteBack : public CallinfoTest,
                          public ::testing::WithParamInterface<WriteBackCase> {};

// Each case pairs a change to the door record with the lines expected to differ because of it. An
// empty map therefore demands that the whole file comes back as it was.
TEST_P(CallinfoWriteBack, OnlyTheLinesTheCallChangedDiffer) {
  CheckWriteBack(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CallinfoWriteBack,
    ::testing::Values(
        WriteBackCase{"NothingChanged", [] {}, {}},
        WriteBackCase{"TimeSpent",
                      [] {
                        ds.timeLeft = 30;
                        ds.minutesUsed = 32;
                      },
                      {{5, "30"}, {9, "32"}}},
        WriteBackCase{"LevelAndNode",
                      [] {
                        ds.securityLevel = 20;
                        ds.nodeNumber = 4;
                      },
                      {{4, "20"}, {35, "4"}}},
        // The call turned local: the speed code says so.
        WriteBackCase{"MadeLocal", [] { ds.connectSpeed = "LOCAL"; }, {{2, "5"}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CallinfoTest, MinutesUsedAreCountedFromTheLogonTime) {
  // The door's start has to be fixed before the clock moves, or the 20 minutes would not count as
  // time in the door.
  DoorStartedMinutesAgo(0);
  ReadLines(kFullFile);
  clock().AdvanceSeconds(20 * 60);
  // The adjustment is subtracted, so a negative value gives the caller time: -5 adds five minutes.
  ds.timeAdjust = -5;
  // Brings timeLeft and minutesUsed up to date before they are written. The used minutes run from
  // the logon at 13:53: 12 had gone by when the door started at 14:05, and 20 more make 32.
  TimeAccounting();
  const std::vector<std::string> written = WriteBack();
  // Stops the test on a short file, before the indexing below could run past the end.
  ASSERT_EQ(written.size(), 36u);
  EXPECT_EQ(written[4], "30");  // 45 + 5 - 20
  EXPECT_EQ(written[8], "32");  // 13:53 to 14:25
}

// Line 2's codes, both ways.
struct SpeedCase {
  const char* code;
  const char* connectSpeed;
  // Differs from code in one case only, the plain speed 9600, which goes back as code 3.
  const char* writtenBack;
};

// GoogleTest finds this overload through the namespace of SpeedCase. Without it a failing case
// would be shown as the raw bytes of its pointers.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class CallinfoSpeed : public CallinfoTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(CallinfoSpeed, CodeIsReadAndWrittenBack) {
  ReadWith({{2, GetParam().code}});
  EXPECT_EQ(ds.connectSpeed, GetParam().connectSpeed);
  EXPECT_EQ(ds.localMode, std::string(GetParam().connectSpeed) == "LOCAL" ? 1 : 0);
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack(), WithLines(kFullFile, {{2, GetParam().writtenBack}}));
}

// The codes do not follow the order of the speeds: 0 is 2400 and 1 is 300. They can be looked up
// but not compared as faster or slower.
INSTANTIATE_TEST_SUITE_P(Codes, CallinfoSpeed,
                         ::testing::Values(SpeedCase{"0", "2400", "0"},
                                           SpeedCase{"1", "300", "1"},
                                           SpeedCase{"2", "1200", "2"},
                                           SpeedCase{"3", "9600", "3"},
                                           SpeedCase{"4", "19200", "4"},
                                           SpeedCase{"5", "LOCAL", "5"},
                                           // Not a code: the speed itself.
                                           SpeedCase{"7", "7", "7"},
                                           SpeedCase{"14400", "14400", "14400"},
                                           // A plain speed the table has goes back as its code.
                                           SpeedCase{"9600", "9600", "3"}),
                         [](const auto& p) { return CaseName(p.index, p.param.code); });

// Lines 28 and 29 make a call local whatever line 2 said; the board then
// reads speed code 5 back, and lines 28 and 29 as it wrote them.
struct LocalCase {
  const char* name;
  std::map<int, std::string> lines;
  int16_t comPort;
};

void PrintTo(const LocalCase& c, std::ostream* os) { *os << c.name; }

class CallinfoLocal : public CallinfoTest, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(CallinfoLocal, CallBecomesLocal) {
  ReadWith(GetParam().lines);
  EXPECT_EQ(ds.connectSpeed, "LOCAL");
  EXPECT_EQ(ds.localMode, 1);
  EXPECT_EQ(ds.comPort, GetParam().comPort);
  ds.timeLeft = ds.timeLeftAtStart;
  std::map<int, std::string> expected = GetParam().lines;
  expected[2] = "5";
  EXPECT_EQ(WriteBack(), WithLines(kFullFile, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CallinfoLocal,
    ::testing::Values(LocalCase{"Code5", {{2, "5"}}, 1},
                      LocalCase{"Line28Local", {{28, "LOCAL"}}, 1},
                      LocalCase{"Line28LowerCase", {{28, "local"}}, 1},
                      LocalCase{"Line29Com0", {{29, "COM0"}}, 0},
                      LocalCase{"Line29Com16", {{29, "COM16"}}, 0},
                      LocalCase{"Line29NoPort", {{29, "LOCAL"}}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// Single lines whose reading is more than a plain field.
struct LineCase {
  int line;
  const char* text;
  // Runs between reading and writing back, so it sees the record as the reader left it.
  std::function<void()> check;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "line " << c.line << " \"" << c.text << '"';
}

class CallinfoLine : public CallinfoTest, public ::testing::WithParamInterface<LineCase> {};

// Whatever the reader derives from a line, the text itself must survive. "9:30 pm" is cut to a
// time for the door, yet goes back whole.
TEST_P(CallinfoLine, IsReadAndWrittenBackAsItCame) {
  ReadWith({{GetParam().line, GetParam().text}});
  GetParam().check();
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack(), WithLines(kFullFile, {{GetParam().line, GetParam().text}}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CallinfoLine,
    ::testing::Values(
        // "COLOR" exactly.
        LineCase{6, "COLOR", [] { EXPECT_EQ(ds.colorMode, -1); }},
        LineCase{6, "color", [] { EXPECT_EQ(ds.colorMode, 0); }},
        LineCase{6, "MONO", [] { EXPECT_EQ(ds.colorMode, 0); }},
        // The first five characters, blanks left out, are the time.
        LineCase{11, "09:30",
                 [] {
                   EXPECT_EQ(ds.loginTime, "09:30");
                   EXPECT_EQ(ds.loginMinute, 570);
                 }},
        LineCase{11, "9:30 pm",
                 [] {
                   // The first five characters are "9:30 " and lose their blank. The "pm" lies
                   // beyond them and has no effect, so the minute is 9 * 60 + 30 = 570, the same
                   // as for the morning.
                   EXPECT_EQ(ds.loginTime, "9:30");
                   EXPECT_EQ(ds.loginMinute, 570);
                 }},
        // mm/dd/yy kept for the board, with hyphens for the door.
        LineCase{18, "06/15/94", [] { EXPECT_EQ(ds.lastCallDate, "06-15-94"); }},
        // "MNP" anywhere in the modem line.
        LineCase{33, "HAYES MNP", [] { EXPECT_EQ(ds.errorCorrected, -1); }},
        LineCase{33, "V.42BIS", [] { EXPECT_EQ(ds.errorCorrected, 0); }},
        LineCase{33, "mnp5", [] { EXPECT_EQ(ds.errorCorrected, 0); }},
        LineCase{35, "7", [] { EXPECT_EQ(ds.nodeNumber, 7); }}),
    [](const auto& p) {
      // The index keeps the names unique even where two texts become alike once their other
      // characters are turned into underscores.
      return CaseName(p.index, "line" + std::to_string(p.param.line) + "_" + p.param.text);
    });

// Line 35's node: 0 or less is node 1, and so is a line the board left out.
struct NodeCase {
  const char* line;
  int16_t node;
  const char* writtenBack;
};

class CallinfoNode : public CallinfoTest, public ::testing::WithParamInterface<NodeCase> {};

// Unlike most lines, this one is not kept as text: the corrected number is written, so "-3" is
// read as node 1 and goes back as "1".
TEST_P(CallinfoNode, IsAtLeastOne) {
  ReadWith({{35, GetParam().line}});
  EXPECT_EQ(ds.nodeNumber, GetParam().node);
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack()[34], GetParam().writtenBack);
}

INSTANTIATE_TEST_SUITE_P(Lines, CallinfoNode,
                         ::testing::Values(NodeCase{"0", 1, "1"}, NodeCase{"-3", 1, "1"},
                                           NodeCase{"", 1, "1"}, NodeCase{"12", 12, "12"}),
                         [](const auto& p) { return CaseName(p.index, p.param.line); });

TEST_F(CallinfoTest, ThirtyLineFileIsWrittenBackWithAll36) {
  const std::vector<std::string> thirty(kFullFile.begin(), kFullFile.begin() + 30);
  ReadLines(thirty);
  EXPECT_EQ(ds.lockedSpeed, "");
  EXPECT_EQ(ds.errorCorrected, 0);
  EXPECT_EQ(ds.nodeNumber, 1);
  ds.timeLeft = ds.timeLeftAtStart;
  std::vector<std::string> expected = thirty;
  expected.insert(expected.end(), {"", "", "", "", "1", ""});
  EXPECT_EQ(WriteBack(), expected);
}

TEST_F(CallinfoTest, LastLineWithoutItsLineEndIsRead) {
  WriteFile(kCallinfo.diskName, JoinLines({kFullFile.begin(), kFullFile.end() - 1}) + "1");
  // ReadLines is bypassed because the file is written by hand, so the path must be set here before
  // the reader is called.
  ds.dropFilePath = kCallinfo.path;
  ReadDropFileAs(DropFileType::CallinfoBbs);
  EXPECT_EQ(ds.callInfoLine36, "1");
  ds.timeLeft = ds.timeLeftAtStart;
  // The line end missing on reading makes no difference to the lines written: all 36 match the
  // full file.
  EXPECT_EQ(WriteBack(), kFullFile);
}

}  // namespace
}  // namespace door::test
