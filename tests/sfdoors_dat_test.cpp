// SFDOORS.DAT: read into the door record and written back line for line.
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "base/door_state.h"
#include "support/line_file_test.h"
#include "putsys/drop_writers.h"

namespace door::test {
namespace {

// A remote caller at 14400 on COM1, every line a value that comes back
// unchanged when nothing about the call changed.
const std::vector<std::string> kFullFile = {
    "17",              // 1 user record
    "DANA WHITFIELD",  // 2
    "OPEN SESAME",     // 3 password
    "DANA",            // 4
    "14400",           // 5 connect speed
    "1",               // 6 COM port
    "45",              // 7 minutes left
    "1",               // 8
    "C:\\BBS\\",       // 9
    "TRUE",            // 10 ANSI
    "110",             // 11 security level
    "5",               // 12 uploads
    "120",             // 13 downloads
    "60",              // 14 minutes allowed
    "50000",           // 15 login at 13:53:20
    "45",              // 16
    "FALSE",           // 17
    "FALSE",           // 18
    "FALSE",           // 19
    "0",               // 20
    "TRUE",            // 21 error-correcting
    "0",               // 22
    "0",               // 23
    "2",               // 24 node
    "0",               // 25
    "3",               // 26 files today
    "2048",            // 27 max daily K
    "240",             // 28 daily K
    "1024",            // 29 K up
    "81920",           // 30 K down
    "207-555-1212",    // 31
    "PORTLAND, ME",    // 32
    "0",               // 33 optional
};

const LineFormat kSfdoors{"sfdoors.dat", "SFDOORS.DAT", DropFileType::SfdoorsDat,
                         &kFullFile};

class SfdoorsTest : public LineFileTest {
 protected:
  SfdoorsTest() : LineFileTest(kSfdoors) {}
};

TEST_F(SfdoorsTest, FullFileFillsTheRecordAndSuppliesWhatItLacks) {
  ReadLines(kFullFile);
  EXPECT_EQ(ds.dropFileType, DropFileType::SfdoorsDat);
  EXPECT_EQ(ds.userRecord, 17);
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.password, "OPEN SESAME");
  EXPECT_EQ(ds.firstName, "DANA");
  EXPECT_EQ(ds.connectSpeed, "14400");
  EXPECT_EQ(ds.comPort, 1);
  EXPECT_EQ(ds.timeLeftAtStart, 45);
  EXPECT_EQ(ds.sfLine8, 1);
  EXPECT_EQ(ds.sfLine9, "C:\\BBS\\");
  EXPECT_EQ(ds.ansiDetected, -1);
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.securityLevel, 110);
  EXPECT_EQ(ds.uploads, 5);
  EXPECT_EQ(ds.downloads, 120);
  EXPECT_EQ(ds.timeAllowed, 60);
  EXPECT_EQ(ds.sfLoginSeconds, 50000);
  EXPECT_EQ(ds.loginTime, "13:53");
  EXPECT_EQ(ds.sfLine16, 45);
  EXPECT_EQ(ds.errorCorrected, -1);
  EXPECT_EQ(ds.nodeNumber, 2);
  EXPECT_EQ(ds.filesToday, 3);
  EXPECT_EQ(ds.maxDailyDownloadK, 2048);
  EXPECT_EQ(ds.dailyDownloadK, 240);
  EXPECT_EQ(ds.uploadKTotal, 1024);
  EXPECT_EQ(ds.downloadKTotal, 81920);
  EXPECT_EQ(ds.homePhone, "207-555-1212");
  EXPECT_EQ(ds.city, "PORTLAND, ME");
  EXPECT_EQ(ds.optionalLastLine, "0");
  // Supplied by the reader: the call counts from the minute the door read
  // the file (14:05), whatever login time line 15 shows.
  EXPECT_EQ(ds.loginMinute, 14 * 60 + 5);
  EXPECT_EQ(ds.screenDisplay, -1);
  EXPECT_EQ(ds.lastCallDate, "12-21-94");
  EXPECT_EQ(ds.timesOn, 1);
}

class SfdoorsWriteBack : public SfdoorsTest,
                         public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(SfdoorsWriteBack, OnlyTheLinesTheCallChangedDiffer) {
  CheckWriteBack(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SfdoorsWriteBack,
    ::testing::Values(WriteBackCase{"NothingChanged", [] {}, {}},
                      WriteBackCase{"TimeSpent", [] { ds.timeLeft = 33; }, {{7, "33"}}},
                      WriteBackCase{"LevelAndNode",
                                    [] {
                                      ds.securityLevel = 20;
                                      ds.nodeNumber = 4;
                                    },
                                    {{11, "20"}, {24, "4"}}},
                      WriteBackCase{"MadeLocal", [] { ds.connectSpeed = "LOCAL"; }, {{5, "0"}}}),
    [](const auto& p) { return std::string(p.param.name); });

// Single lines whose reading is more than a plain field, and what the board
// reads back.
class SfdoorsLine : public SfdoorsTest, public ::testing::WithParamInterface<OneLineCase> {};

TEST_P(SfdoorsLine, ReadsAndWritesBack) {
  CheckOneLine(GetParam());
}

void LocalCall() { EXPECT_EQ(ds.connectSpeed, "LOCAL"); }

INSTANTIATE_TEST_SUITE_P(
    Lines, SfdoorsLine,
    ::testing::Values(
        // line 5: no speed is a local call, written back as 0.
        OneLineCase{5, "0", LocalCall, "0"},
        OneLineCase{5, "", LocalCall, "0"},
        OneLineCase{5, "FAST", LocalCall, "0"},
        OneLineCase{5, "2400", [] { EXPECT_EQ(ds.connectSpeed, "2400"); }, "2400"},
        // line 6: taken as it stands.
        OneLineCase{6, "0", [] { EXPECT_EQ(ds.comPort, 0); }, "0"},
        // line 10: TRUE in any case turns ANSI and colour on.
        OneLineCase{10, "true",
                 [] {
                   EXPECT_EQ(ds.ansiDetected, -1);
                   EXPECT_EQ(ds.colorMode, -1);
                 },
                 "true"},
        OneLineCase{10, "FALSE",
                 [] {
                   EXPECT_EQ(ds.ansiDetected, 0);
                   EXPECT_EQ(ds.colorMode, 0);
                 },
                 "FALSE"},
        // line 15: seconds after midnight shown as h:m without leading zeros.
        OneLineCase{15, "37800", [] { EXPECT_EQ(ds.loginTime, "10:30"); }, "37800"},
        OneLineCase{15, "33000", [] { EXPECT_EQ(ds.loginTime, "9:10"); }, "33000"},
        OneLineCase{15, "36060", [] { EXPECT_EQ(ds.loginTime, "10:1"); }, "36060"},
        OneLineCase{15, "0",
                 [] {
                   EXPECT_EQ(ds.loginTime, "0:0");
                   EXPECT_EQ(ds.loginMinute, 14 * 60 + 5);
                 },
                 "0"},
        // line 21: written back as TRUE or FALSE.
        OneLineCase{21, "true", [] { EXPECT_EQ(ds.errorCorrected, -1); }, "TRUE"},
        OneLineCase{21, "FALSE", [] { EXPECT_EQ(ds.errorCorrected, 0); }, "FALSE"},
        OneLineCase{21, "YES", [] { EXPECT_EQ(ds.errorCorrected, 0); }, "FALSE"},
        // numbers go back without the board's padding.
        OneLineCase{16, " 045", [] { EXPECT_EQ(ds.sfLine16, 45); }, "45"}),
    [](const auto& p) {
      return CaseName(p.index, "line" + std::to_string(p.param.line) + "_" + p.param.text);
    });

TEST_F(SfdoorsTest, ThirtyTwoLineFileIsWrittenBackWith32) {
  const std::vector<std::string> thirtyTwo(kFullFile.begin(), kFullFile.begin() + 32);
  ReadLines(thirtyTwo);
  EXPECT_EQ(ds.optionalLastLine, "");
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack(), thirtyTwo);
}

TEST_F(SfdoorsTest, ShortFileIsALocalCallWrittenBackWith32Lines) {
  const std::vector<std::string> four(kFullFile.begin(), kFullFile.begin() + 4);
  ReadLines(four);
  EXPECT_EQ(ds.connectSpeed, "LOCAL");
  EXPECT_EQ(ds.timeLeftAtStart, 0);
  EXPECT_EQ(ds.loginTime, "0:0");
  ds.timeLeft = 0;
  std::vector<std::string> expected = four;
  expected.push_back("0");  // 5: the local call
  for (int line = 6; line <= 32; ++line) {
    // The texts come back empty, the numbers 0 and the switch FALSE.
    static const std::map<int, const char*> kTexts = {{9, ""},  {10, ""}, {17, ""}, {18, ""},
                                                      {19, ""}, {20, ""}, {22, ""}, {23, ""},
                                                      {31, ""}, {32, ""}, {21, "FALSE"}};
    const auto text = kTexts.find(line);
    expected.push_back(text == kTexts.end() ? "0" : text->second);
  }
  EXPECT_EQ(WriteBack(), expected);
}

TEST_F(SfdoorsTest, LastLineOfOnlyACtrlZIsLeftOut) { ExpectCtrlZLastLineLeftOut(33); }

}  // namespace
}  // namespace door::test
