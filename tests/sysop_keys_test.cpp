// The sysop's keys: time, level, flags, node marks, key help, local mirror
// and the end of the call.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "base/door_state.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "display/color_print.h"
#include "display/status_line.h"
#include "support/input_fixture.h"
#include "jmblin/input.h"
#include "jmblin/sysop_keys.h"

namespace door::test {
namespace {

// Builds a local key as the keyboard queue holds it: a NUL, then the scan code from the high byte
// of the code. The low byte is dropped, so this suits extended keys only; a plain 'H' would come
// out as two NULs.
std::string LocalKey(uint16_t code) {
  return std::string{'\0', static_cast<char>(code >> 8)};
}

// A call in progress whose door state is filled with the values the status line and the help rows
// print. The tests mostly hand key codes straight to SysopKey; those that need the prompt loop
// queue the keys and run GetInput.
class SysopKeysTest : public CallFixture {
 protected:
  void SetUp() override {
    CallFixture::SetUp();
    link_ = &Caller();
    // Rows 24 and 25 stay outside the door's window, because the status line and the key help are
    // drawn there.
    LocalSetWindow(1, 23);
    ds.nodeNumber = 1;
    ds.connectSpeed = "28800";
    ds.userName = "John Doe";
    ds.doorName = "BBS Kivo";
    ds.doorVersion = "v1.0";
    ds.sysopNextFlag = " ";
    ds.loginTime = "14:05";
    ds.securityLevel = 10;
    // The help test expects the local cursor back at this place after the bottom rows have been
    // drawn.
    ds.cursorRow = 7;
    ds.cursorCol = 12;
  }
  // Minutes left and security level as the status line shows them.
  static std::string TimeLeftShown() { return ScreenText(25, 71, 73); }
  // Twelve columns are read so that the blanks after a short number are compared too, and a digit
  // left over from a longer one would show.
  static std::string LevelShown() { return ScreenText(25, 15, 26); }

  TestLink* link_ = nullptr;
};

// The call starts with 60 minutes left, so the first press shows 65. timeAdjust counts minutes
// taken away, which is why time given makes it negative: four presses give -20 and 60 + 20 = 80.
TEST_F(SysopKeysTest, UpFourTimesGivesTwentyMinutesOnTheStatusLineAtOnce) {
  for (const char* shown : {" 65", " 70", " 75", " 80"}) {
    EXPECT_EQ(SysopKey(key::kUp), SysopKeyResult::Nothing);
    EXPECT_EQ(TimeLeftShown(), shown);
  }
  EXPECT_EQ(ds.timeAdjust, -20);
  EXPECT_EQ(ds.timeLeft, 80);
  EXPECT_EQ(link_->sent, "");  // the caller sees none of it
}

TEST_F(SysopKeysTest, DownToNoTimeLeftThenTheNextCheckEndsTheCall) {
  ds.timeLeftAtStart = 20;
  // Five minutes a press: 20 minutes are gone after four, and more presses
  // cannot take the time left below 0.
  for (int press = 0; press < 6; ++press) keys().Push(LocalKey(key::kDown));
  // The queued keys are read inside the prompt, whose own time check then ends the program;
  // ExpectEnd catches that end and returns the exit code.
  const int code = ExpectEnd([] { GetInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ds.timeLeft, 0);
  // Four presses of five minutes use up the 20. The bound is open upwards because the test does
  // not fix how many of the two further presses are counted.
  EXPECT_GE(ds.timeAdjust, 20);
  EXPECT_NE(link_->sent.find("Sorry, but your time has expired!"), std::string::npos);
}

// The new time left has to be worked out even when no status line is drawn, since the prompt's
// time check depends on it.
TEST_F(SysopKeysTest, TimeKeysRecomputeWithTheMirrorOff) {
  ds.screenDisplay = 0;
  SysopKey(key::kUp);
  EXPECT_EQ(ds.timeLeft, 65);
  EXPECT_EQ(ScreenText(25), std::string(80, ' '));  // nothing drawn
}

// Two presses take the level from 1 through 0 to -1; zero is not a floor, and the status line has
// to show the minus sign.
TEST_F(SysopKeysTest, LeftTakesTheLevelBelowZero) {
  ds.securityLevel = 1;
  SysopKey(key::kLeft);
  SysopKey(key::kLeft);
  EXPECT_EQ(ds.securityLevel, -1);
  EXPECT_EQ(LevelShown(), "Sec(0)=-1   ");
}

TEST_F(SysopKeysTest, TimeAndLevelStopAtTheirLimitsInsteadOfWrapping) {
  // Five less would be -32771, below the 16-bit minimum of -32768. Wrapping would give 32765 and
  // turn time given into time taken, so the value has to stop at the limit.
  ds.timeAdjust = -32766;
  SysopKey(key::kUp);
  EXPECT_EQ(ds.timeAdjust, -32768);
  // One more would overflow a signed 32-bit number, so the level has to stay where it is.
  ds.securityLevel = INT32_MAX;
  SysopKey(key::kRight);
  EXPECT_EQ(ds.securityLevel, INT32_MAX);
}

// Every key of the table in both cursorKeyModes, in and out of a chat.
struct KeyCase {
  const char* name;
  uint16_t code;
  int16_t cursorKeyMode;
  int16_t chatActive;
  SysopKeyResult result;
  // Signed like ds.timeAdjust: -5 gives the caller five minutes and 5 takes them. It is compared
  // with timeAdjust directly, so it relies on a call starting at 0.
  int timeAdjustBy;
  int levelBy;
  std::string answer;  // ds.lastInput afterwards ("before" when untouched)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// A suite of its own, because GoogleTest does not let TEST_F and TEST_P share one suite name.
class KeyTable : public SysopKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, ActsInItsMode) {
  const KeyCase& c = GetParam();
  ds.cursorKeyMode = c.cursorKeyMode;
  ds.chatActive = c.chatActive;
  // A marker no key produces, so an answer left alone can be told from one that was set or
  // emptied.
  ds.lastInput = "before";
  EXPECT_EQ(SysopKey(c.code), c.result);
  EXPECT_EQ(ds.timeAdjust, c.timeAdjustBy);
  EXPECT_EQ(ds.securityLevel, 10 + c.levelBy);
  EXPECT_EQ(ds.lastInput, c.answer);
}

constexpr auto N = SysopKeyResult::Nothing;
constexpr auto F = SysopKeyResult::Finish;

// In mode 0 the arrows change time and level. In mode 1 they become answers that finish the
// prompt, and PgUp, PgDn, Ins and Del take over time and level. Outside their mode those four do
// nothing. The last argument names each test after its row, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"UpGivesTime", key::kUp, 0, 0, N, -5, 0, "before"},
        KeyCase{"DownTakesTime", key::kDown, 0, 0, N, 5, 0, "before"},
        KeyCase{"LeftLowersLevel", key::kLeft, 0, 0, N, 0, -1, "before"},
        KeyCase{"RightRaisesLevel", key::kRight, 0, 0, N, 0, 1, "before"},
        KeyCase{"UpIsAnAnswer", key::kUp, 1, 0, F, 0, 0, "UP"},
        KeyCase{"DownIsAnAnswer", key::kDown, 1, 0, F, 0, 0, "DOWN"},
        KeyCase{"LeftIsAnAnswer", key::kLeft, 1, 0, F, 0, 0, "LEFT"},
        KeyCase{"RightIsAnAnswer", key::kRight, 1, 0, F, 0, 0, "RIGHT"},
        KeyCase{"PgUpGivesTimeInMode1", key::kPgUp, 1, 0, N, -5, 0, "before"},
        KeyCase{"PgDnTakesTimeInMode1", key::kPgDn, 1, 0, N, 5, 0, "before"},
        KeyCase{"InsRaisesLevelInMode1", key::kIns, 1, 0, N, 0, 1, "before"},
        KeyCase{"DelLowersLevelInMode1", key::kDel, 1, 0, N, 0, -1, "before"},
        KeyCase{"PgUpNothingInMode0", key::kPgUp, 0, 0, N, 0, 0, "before"},
        KeyCase{"PgDnNothingInMode0", key::kPgDn, 0, 0, N, 0, 0, "before"},
        KeyCase{"InsNothingInMode0", key::kIns, 0, 0, N, 0, 0, "before"},
        KeyCase{"DelNothingInMode0", key::kDel, 0, 0, N, 0, 0, "before"},
        KeyCase{"EscEndsAChat", key::kEsc, 0, 1, SysopKeyResult::Return, 0, 0, "\x1b"},
        KeyCase{"EscOutsideAChatNothing", key::kEsc, 0, 0, N, 0, 0, "before"},
        KeyCase{"F10InAChatNothing", key::kF10, 0, 1, N, 0, 0, "before"},
        KeyCase{"AltXOnADoorSysCallNothing", key::kAltX, 0, 0, N, 0, 0, "before"},
        KeyCase{"AltNOnADoorSysCallNothing", key::kAltN, 0, 0, N, 0, 0, "before"},
        KeyCase{"F1Nothing", scan::KeyCodeOf(scan::kF1), 0, 0, N, 0, 0, "before"},
        KeyCase{"F2Nothing", scan::KeyCodeOf(scan::kF2), 1, 0, N, 0, 0, "before"},
        KeyCase{"F6Nothing", scan::KeyCodeOf(scan::kF6), 0, 0, N, 0, 0, "before"},
        KeyCase{"EndNothing", scan::KeyCodeOf(scan::kEnd), 1, 0, N, 0, 0, "before"},
        KeyCase{"CallersHIsNoSysopKey", 'H', 1, 0, N, 0, 0, "before"},
        KeyCase{"AltQNothing", scan::KeyCodeOf(scan::AltLetter('Q')), 0, 1, N, 0, 0, "before"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- flags and node marks ----

TEST_F(SysopKeysTest, FlagKeysToggleAndLeaveTheHelpShowing) {
  struct Case {
    uint16_t code;
    int16_t* flag;
    int col;
  };
  // The columns are those of the letter between the brackets on row 25: "  F3=Print[" fills
  // columns 1 to 11, so the printer's Y or N stands in column 12.
  const Case cases[] = {{key::kF3, &ds.printerOn, 12},
                        {key::kF4, &ds.pageBell, 24},
                        {key::kF7, &ds.callerAlarm, 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    // From off, on again, and from a value that is neither.
    for (const auto& [before, after] : {std::pair{0, -1}, {-1, 0}, {5, -1}, {1, -1}}) {
      *c.flag = static_cast<int16_t>(before);
      // Cleared before each press, so that the flag key itself has to bring the help up.
      ds.helpShown = 0;
      SysopKey(c.code);
      // Only -1 counts as on and turns to 0; 0, 1 and 5 all turn to -1. A bitwise NOT would not
      // do, as it makes -6 of 5.
      EXPECT_EQ(*c.flag, after);
      EXPECT_EQ(ds.helpShown, 1);
      EXPECT_EQ(ScreenText(25, c.col, c.col), after == -1 ? "Y" : "N");
    }
    // With the help already up it stays up.
    SysopKey(c.code);
    // Flag keys only ever show the help; taking it away again is left to Home.
    EXPECT_EQ(ds.helpShown, 1);
    EXPECT_EQ(ScreenText(25, 1, 10), "  F3=Print");
  }
}

TEST_F(SysopKeysTest, NodeMarksOnPcboardFamilyCalls) {
  struct Step {
    uint16_t code;
    const char* mark;
  };
  for (DropFileType type : {DropFileType::PcboardSys, DropFileType::UsersSys}) {
    SCOPED_TRACE(static_cast<int>(type));
    ds.dropFileType = type;
    ds.sysopNextFlag = " ";
    // The same key twice clears the mark to a blank, while the other key replaces it directly. The
    // order covers setting, clearing and replacing in both directions.
    const Step steps[] = {{key::kAltX, "X"}, {key::kAltX, " "}, {key::kAltN, "N"},
                          {key::kAltX, "X"}, {key::kAltN, "N"}, {key::kAltN, " "}};
    for (const Step& s : steps) {
      SysopKey(s.code);
      EXPECT_EQ(ds.sysopNextFlag, s.mark);
      // Shown blinking at row 24, column 74.
      EXPECT_EQ(ScreenText(24, 74, 74), s.mark);
      // 0xF0 is the blink bit 0x80 plus background 7 and foreground 0. A blank mark keeps this
      // colour too.
      EXPECT_EQ(ScreenAttr(24, 74), 0xF0);
    }
  }
}

TEST_F(SysopKeysTest, NodeMarksWithTheMirrorOffChangeButDrawNothing) {
  ds.dropFileType = DropFileType::PcboardSys;
  ds.screenDisplay = 0;
  SysopKey(key::kAltX);
  EXPECT_EQ(ds.sysopNextFlag, "X");
  // The whole row is checked, so neither the mark nor any other part of the status line may
  // appear.
  EXPECT_EQ(ScreenText(24), std::string(80, ' '));
}

TEST_F(SysopKeysTest, NoNodeMarksForOtherDropFiles) {
  for (int type : {0, 3, 4, 5, 6, 7, 8, 9, 10}) {
    ds.dropFileType = static_cast<DropFileType>(type);
    ds.sysopNextFlag = "N";
    SysopKey(key::kAltX);
    SysopKey(key::kAltN);
    EXPECT_EQ(ds.sysopNextFlag, "N") << type;
  }
}

// ---- the key help ----

TEST_F(SysopKeysTest, HelpRowsOfBothDropFileFamilies) {
  ds.printerOn = -1;
  ds.pageBell = 0;
  ds.callerAlarm = -1;
  // This is 79 characters long; the comparison below adds the blank in column 80. The Y, N and Y
  // follow the three flags set above.
  const std::string bottom =
      "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat";
  struct Case {
    DropFileType type;
    std::string top;
  };
  // The characters 0x18 to 0x1b are the PC's up, down, right and left arrows. The PCBoard family
  // gets shorter wording to make room for the two node-mark keys.
  const Case cases[] = {
      {DropFileType::PcboardSys, "1 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
          "\x1b = Level- "},
      {DropFileType::UsersSys, "1 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
          "\x1b = Level- "},
      {DropFileType::None, "1  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = "
          "Subtract Level  "},
      {DropFileType::DoorSys, "1  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = "
          "Subtract Level  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ds.dropFileType = c.type;
    // The case before left the help up, and Home would then take it away instead of drawing it.
    ds.helpShown = 0;
    SysopKey(key::kHome);
    EXPECT_EQ(ds.helpShown, 1);
    EXPECT_EQ(ScreenText(24), c.top);
    EXPECT_EQ(ScreenText(25), bottom + " ");
    for (int col = 1; col <= 80; ++col) {
      // The node number and the blank after it are yellow on red (background 4, foreground 14);
      // the rest of both rows is black on grey.
      EXPECT_EQ(ScreenAttr(24, col), col <= 2 ? 0x4E : 0x70) << col;
      EXPECT_EQ(ScreenAttr(25, col), 0x70) << col;
    }
    // Given back to the door: its window, colour and cursor.
    EXPECT_EQ(LocalScreen().windowBottom(), 23);
    EXPECT_EQ(LocalScreen().attr(), 0x0F);
    EXPECT_EQ(LocalScreen().row(), 7);
    EXPECT_EQ(LocalScreen().col(), 12);
    EXPECT_TRUE(LocalScreen().cursorVisible());
  }
  EXPECT_EQ(link_->sent, "");
}

TEST_F(SysopKeysTest, HomeAgainBringsTheStatusLineBack) {
  SysopKey(key::kHome);
  // Column 3 holds the first help entry, while columns 60 to 68 hold HOME=Help only on the status
  // line, so these two places tell which of the rows is up.
  EXPECT_EQ(ScreenText(25, 3, 10), "F3=Print");
  SysopKey(key::kHome);
  EXPECT_EQ(ds.helpShown, 0);
  EXPECT_EQ(ScreenText(25, 60, 68), "HOME=Help");
}

TEST_F(SysopKeysTest, HelpTogglesButIsNotDrawnWithTheMirrorOffOrTheStatusLineOff) {
  // The first pair turns the mirror off, the second keeps it on but turns the status line off;
  // either alone must stop the drawing. The flag still toggles, so Home keeps its meaning once
  // drawing is possible again.
  for (auto [mirror, statusOff] : {std::pair{0, 0}, {-1, 1}}) {
    ds.screenDisplay = static_cast<int16_t>(mirror);
    ds.statusLineOff = static_cast<int16_t>(statusOff);
    ds.helpShown = 0;
    SysopKey(key::kHome);
    EXPECT_EQ(ds.helpShown, 1);
    EXPECT_EQ(ScreenText(25), std::string(80, ' '));
    SysopKey(key::kHome);
    EXPECT_EQ(ds.helpShown, 0);
    EXPECT_EQ(ScreenText(25), std::string(80, ' '));
  }
}

// ---- the local mirror ----

TEST_F(SysopKeysTest, MirrorOffAndOnLeavesRows1To23Blank) {
  ColorPrint("on the screen", 14, 1, 0, 0, 5, 10, 0, 0, 0, 0);
  StatusLine();
  ASSERT_EQ(ScreenText(5, 10, 22), "on the screen");

  SysopKey(key::kF9);
  EXPECT_EQ(ds.screenDisplay, 0);
  // All 25 rows are blanked, the two status rows included.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenText(row), std::string(80, ' ')) << row;
  EXPECT_FALSE(LocalScreen().cursorVisible());
  // Output goes to the caller only.
  ColorPrint("unseen", 15, 0, 0, 0, 8, 1, 0, 0, 0, 0);
  EXPECT_EQ(ScreenText(8, 1, 6), "      ");
  EXPECT_NE(link_->sent.find("unseen"), std::string::npos);

  SysopKey(key::kF9);
  EXPECT_EQ(ds.screenDisplay, -1);
  // The text printed before the mirror went off is not painted again; only the status rows return,
  // with the node number and connect speed from SetUp.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(ScreenText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(ScreenText(24, 1, 10), "1 (28800) ");
  EXPECT_EQ(ScreenText(25, 60, 68), "HOME=Help");
  EXPECT_EQ(LocalScreen().windowBottom(), 23);
  EXPECT_TRUE(LocalScreen().cursorVisible());
  // New output shows again.
  ColorPrint("seen", 15, 0, 0, 0, 9, 1, 0, 0, 0, 0);
  EXPECT_EQ(ScreenText(9, 1, 4), "seen");
}

// ---- the end of the call ----

TEST_F(SysopKeysTest, F8SendsTheCallerBackWithTheGoodbyeTexts) {
  // F8 does not return to its caller: it ends the program, which ExpectEnd catches so that the
  // test can go on and look at what was sent.
  EXPECT_EQ(ExpectEnd([] { SysopKey(key::kF8); }), 0);
  EXPECT_NE(link_->sent.find("Thank you for using"), std::string::npos);
}

TEST_F(SysopKeysTest, SysopKeysWorkInTheSingleKeyWait) {
  keys().Push(LocalKey(key::kUp));
  // The arrow is already waiting when the prompt starts, and the caller's x comes two seconds
  // later. The arrow must give its five minutes without being taken as the single key that answers
  // the prompt.
  CallerBytesAt({{2, "x"}});
  GetInput(1, 180, 0, 0, 1, "", 0, 0, 1, 1, 0);
  EXPECT_EQ(ds.lastInput, "x");
  EXPECT_EQ(ds.timeAdjust, -5);
}

}  // namespace
}  // namespace door::test
