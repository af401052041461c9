// Time accounting and the sysop's status rows 24 and 25.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/case_names.h"
#include "console/console.h"
#include "display/status_line.h"
#include "support/door_test.h"

namespace door::test {
namespace {

// An 80-column row: blanks with the given texts placed at their columns.
std::string Row(const std::vector<std::pair<int, std::string>>& pieces) {
  // Columns count from 1 and string positions from 0, so {71, " 15"} fills columns 71 to 73. Each
  // text replaces as many blanks as it is long, which keeps the row at 80 characters as long as
  // every piece ends by column 80; a later piece wins where two overlap.
  std::string row(80, ' ');
  for (const auto& [col, text] : pieces) row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

// The sample call that the cases below start from and change one value at a time. At 14:05 it
// gives 15 minutes used (845 - 830) and 55 left (60 granted less 5 in the door), the figures the
// expected rows hold.
class StatusLineTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // Comes before the ds values below, because it sets the cursor to row 1, column 1 and would
    // undo the position given at the end.
    link_ = &RemoteAnsiCaller();
    LocalSetWindow(1, 23);
    // The clock stands at 14:05.
    ds.nodeNumber = 1;
    ds.connectSpeed = "28800";
    ds.errorCorrected = -1;
    ds.userName = "John Doe";
    ds.doorName = "BBS Kivo";
    ds.doorVersion = "v1.0";
    ds.dropFileType = DropFileType::PcboardSys;
    ds.sysopNextFlag = "X";
    ds.loginTime = "13:50";
    ds.loginMinute = 13 * 60 + 50;
    DoorStartedMinutesAgo(5);  // 14:00
    ds.timeLeftAtStart = 60;
    ds.lastCallDate = "12-20-94";
    ds.securityLevel = 110;
    ds.timesOn = 12;
    ds.uploads = 3;
    ds.downloads = 45;
    ds.cursorRow = 7;
    ds.cursorCol = 12;
    // Set so that a drawn status line can be seen to clear it; with the drawing off it has to stay
    // 1.
    ds.helpShown = 1;
  }
  TestLink* link_ = nullptr;
};

TEST_F(StatusLineTest, SampleCallerCellByCell) {
  StatusLine();
  const std::string top = Row({{1, "1 "}, {3, "(28800E) John Doe"}, {33, "BBS Kivov1.0"},
                               {71, " 15"}, {74, "X"}, {75, "13:50"}});
  const std::string bottom = Row({{1, "G"}, {3, "(12-20-94)  "}, {15, "Sec(0)=110"},
                                  {27, "Times On=12  Up:Dn=3:45"}, {60, "HOME=Help"},
                                  {71, " 55"}, {75, "14:05"}});
  EXPECT_EQ(ScreenText(24), top);
  EXPECT_EQ(ScreenText(25), bottom);
  for (int c = 1; c <= 80; ++c) {
    // The node field in columns 1 and 2 and the next-caller mark in column 74 have attributes of
    // their own; the rest of both rows is uniform.
    const uint8_t want = c <= 2 ? 0x4E : c == 74 ? 0xF0 : 0x70;
    EXPECT_EQ(ScreenAttr(24, c), want) << "row 24 col " << c;
    EXPECT_EQ(ScreenAttr(25, c), 0x70) << "row 25 col " << c;
  }
  // Given back to the door: its window, its colour, its cursor, visible.
  EXPECT_EQ(LocalScreen().windowTop(), 1);
  EXPECT_EQ(LocalScreen().windowBottom(), 23);
  EXPECT_EQ(LocalScreen().attr(), 0x0F);
  EXPECT_EQ(LocalScreen().row(), 7);
  EXPECT_EQ(LocalScreen().col(), 12);
  EXPECT_TRUE(LocalScreen().cursorVisible());
  EXPECT_EQ(ds.helpShown, 0);
  EXPECT_EQ(link_->sent, "");  // the caller sees none of it
}

TEST_F(StatusLineTest, LocalCallAndOtherDropFiles) {
  ds.nodeNumber = 12;
  ds.connectSpeed = "LOCAL";
  ds.localMode = 1;  // no "E" without a modem link
  ds.dropFileType = DropFileType::DoorSys;
  ds.ansiDetected = 0;
  StatusLine();
  EXPECT_EQ(ScreenText(24, 1, 22), "12(LOCAL) John Doe    ");
  EXPECT_EQ(ScreenAttr(24, 3), 0x70);
  EXPECT_EQ(LocalScreen().At(24, 74).ch, ' ');  // no next-caller mark
  EXPECT_EQ(ScreenAttr(24, 74), 0x70);
  EXPECT_EQ(ScreenText(25, 1, 1), "A");
}

// The name starts in column 12 and is cut at the row's end. The fixed fields are then laid over it
// from column 71 to 79, so one N is left in column 80. The door name finds no room, and row 25
// must show no spill from either.
TEST_F(StatusLineTest, LongNamesStayOnTheirRow) {
  ds.userName = std::string(100, 'N');
  ds.doorName = std::string(90, 'D');
  StatusLine();
  EXPECT_EQ(ScreenText(24, 12, 70), std::string(59, 'N'));
  EXPECT_EQ(ScreenText(24, 71, 80), " 15X13:50N");
  EXPECT_EQ(ScreenText(25), Row({{1, "G"}, {3, "(12-20-94)  "}, {15, "Sec(0)=110"},
                                 {27, "Times On=12  Up:Dn=3:45"}, {60, "HOME=Help"},
                                 {71, " 55"}, {75, "14:05"}}));
}

TEST_F(StatusLineTest, DoorNameMovesRightOfALongCallerName) {
  ds.userName = "Bartholomew Q. Longname-Fitzgerald";  // ends in column 45
  StatusLine();
  // The door name normally starts in column 33. Here it starts in column 48, two blanks after the
  // caller's name.
  EXPECT_EQ(ScreenText(24, 46, 60), "  BBS Kivov1.0 ");
}

struct TimesOnCase {
  int16_t timesOn;
  std::string shown;
};

void PrintTo(const TimesOnCase& c, std::ostream* os) { *os << "times on " << c.timesOn; }

class StatusLineTimesOn : public StatusLineTest,
                          public ::testing::WithParamInterface<TimesOnCase> {};

// The count has no fixed width, so the text after it shifts: 5 is shown as " 5 " with a blank on
// both sides, 12 as it is, and 1234 with a comma. The end column is therefore worked out from the
// expected text.
TEST_P(StatusLineTimesOn, CountOfCallsFormat) {
  ds.timesOn = GetParam().timesOn;
  StatusLine();
  const std::string expected = "Times On=" + GetParam().shown + "  Up:Dn=3:45";
  EXPECT_EQ(ScreenText(25, 27, 26 + static_cast<int>(expected.size())), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusLineTimesOn,
                         ::testing::Values(TimesOnCase{5, " 5 "}, TimesOnCase{0, " 0 "},
                                           TimesOnCase{12, "12"}, TimesOnCase{123, "123"},
                                           TimesOnCase{1000, "1,000"}, TimesOnCase{1234, "1,234"},
                                           TimesOnCase{12345, "12,345"},
                                           TimesOnCase{32767, "32,767"},
                                           TimesOnCase{-3, " -3 "}),
                         [](const auto& p) {
                           // The minus sign cannot stand in a test name, so -3 at index 8 becomes
                           // "8_timesOn_3"; the index keeps such names distinct.
                           return CaseName(p.index, "timesOn" + std::to_string(p.param.timesOn));
                         });

struct MinutesCase {
  int16_t timeLeft;
  std::string columns70to74;
};

void PrintTo(const MinutesCase& c, std::ostream* os) { *os << "time left " << c.timeLeft; }

class StatusLineMinutes : public StatusLineTest,
                          public ::testing::WithParamInterface<MinutesCase> {};

// Column 69 is the blank before the field and column 75 the "1" of 14:05, so a number that runs
// over on either side fails the comparison. Four digits fill columns 70 to 73, and 12000 is shown
// as 9999.
TEST_P(StatusLineMinutes, RightAlignedToColumn73) {
  DoorStartedMinutesAgo(0);  // no minutes in the door: timeLeft is the grant
  ds.timeLeftAtStart = GetParam().timeLeft;
  StatusLine();
  EXPECT_EQ(ScreenText(25, 69, 75), " " + GetParam().columns70to74 + "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusLineMinutes,
                         ::testing::Values(MinutesCase{5, "   5 "}, MinutesCase{999, " 999 "},
                                           MinutesCase{1000, "1000 "}, MinutesCase{9999, "9999 "},
                                           MinutesCase{12000, "9999 "},
                                           MinutesCase{0, "   0 "}),
                         [](const auto& p) {
                           return CaseName(p.index, "timeLeft" + std::to_string(p.param.timeLeft));
                         });

// Minutes used are 845 less the login minute, with one day added once if that is negative. Login
// 2300 gives -1455 + 1440 = -15, still negative; 5000 gives -2715, which is held at -999 to fit
// the four columns 70 to 73.
TEST_F(StatusLineTest, NegativeMinutesUsedStaysInItsField) {
  ds.dropFileType = DropFileType::DoorSys;
  for (auto [login, shown] : {std::pair<int16_t, std::string>{-700, "1545"},  // 845 + 700
                              {900, "1385"},                                  // -55 + 1440
                              {2300, " -15"},
                              {2435, "-150"},
                              {5000, "-999"}}) {
    ds.loginMinute = login;
    StatusLine();
    EXPECT_EQ(ScreenText(24, 70, 75), shown + " 1") << login;
  }
}

// Times are minutes since midnight. nowMinute counts on past 1440 when midnight falls during the
// door's run: a start at 1438 and five minutes more give 1443.
struct AccountingCase {
  const char* name;
  int hour, minute;
  int16_t doorStart, login, grant, adjust;
  int16_t nowMinute, inDoor, used, left;
};

void PrintTo(const AccountingCase& c, std::ostream* os) { *os << c.name; }

class TimeAccountingCases : public StatusLineTest,
                            public ::testing::WithParamInterface<AccountingCase> {};

TEST_P(TimeAccountingCases, MinutesOfTheCall) {
  const AccountingCase& a = GetParam();
  // The door started at the start of its minute; the time since then passes.
  clock().Set(a.doorStart / 60 % 24, a.doorStart % 60, 0);
  StartTimeAccounting();
  // The remainder is taken twice so that a time past midnight still moves the clock forward: 3 -
  // 1438 is -1435, which becomes 5 minutes, or 300 seconds.
  clock().AdvanceSeconds(((a.hour * 60 + a.minute - a.doorStart) % 1440 + 1440) % 1440 * 60);
  ds.loginMinute = a.login;
  ds.timeLeftAtStart = a.grant;
  ds.timeAdjust = a.adjust;
  TimeAccounting();
  EXPECT_EQ(ds.nowMinute, a.nowMinute);
  EXPECT_EQ(ds.minutesInDoor, a.inDoor);
  EXPECT_EQ(ds.minutesUsed, a.used);
  EXPECT_EQ(ds.timeLeft, a.left);
}

// Time left is the grant less the minutes in the door less the adjustment, held between 0 and
// 32767. An adjustment of -20 gives 60 - 5 + 20 = 75, and in the last case 32767 + 32768 stops at
// 32767 where 16 bits would wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeAccountingCases,
    ::testing::Values(
        AccountingCase{"PastMidnight", 0, 3, 1438, 1430, 60, 0, 1443, 5, 13, 55},
        AccountingCase{"SameDay", 14, 5, 840, 830, 60, 10, 845, 5, 15, 45},
        AccountingCase{"LoggedOnYesterday", 0, 10, 5, 1400, 30, 0, 10, 5, 50, 25},
        AccountingCase{"FloorAtZero", 14, 5, 840, 830, 60, 32000, 845, 5, 15, 0},
        AccountingCase{"LastMinuteIsZero", 14, 5, 840, 830, 6, 0, 845, 5, 15, 1},
        AccountingCase{"UsedUp", 14, 5, 840, 830, 5, 0, 845, 5, 15, 0},
        AccountingCase{"SysopGaveTime", 14, 5, 840, 830, 60, -20, 845, 5, 15, 75},
        AccountingCase{"NoWrapToNegative", 14, 5, 845, 830, 32767, -32768, 845, 0, 15, 32767}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(StatusLineTest, MirrorOffStillCountsButDrawsNothing) {
  // Either setting alone must stop the drawing: first the mirror off, then the status line
  // switched off with the mirror on.
  for (auto off : {std::pair<int16_t, int16_t>{0, 0}, {-1, 1}}) {
    ds.screenDisplay = off.first;
    ds.statusLineOff = off.second;
    // Cleared in each pass, so that the 55 expected below has to be counted anew and cannot be
    // left from the pass before.
    ds.timeLeft = 0;
    ds.helpShown = 1;
    StatusLine();
    EXPECT_EQ(ds.timeLeft, 55);
    EXPECT_EQ(ds.minutesUsed, 15);
    EXPECT_EQ(ScreenText(24), std::string(80, ' '));
    EXPECT_EQ(ScreenAttr(25, 1), 0x07);
    EXPECT_EQ(ds.helpShown, 1);
  }
}

}  // namespace
}  // namespace door::test
