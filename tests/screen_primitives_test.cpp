// Clear screen, clear to end of line, blank field and ANSI music on both
// screens.
#include <ostream>
#include <string>

#include "support/case_names.h"
#include "clreol/clear_to_eol.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "support/door_test.h"

namespace door::test {
namespace {

const std::string E = "\x1b";

class ScreenPrimitivesTest : public DoorTest {
 protected:
  // The base SetUp runs first, since the lines after it change the state it prepares. The window
  // covers rows 1 to 23, while the fill below reaches all 25, so a test can tell whether rows 24
  // and 25 were touched.
  void SetUp() override {
    DoorTest::SetUp();
    link_ = &RemoteAnsiCaller();
    LocalSetWindow(1, 23);
    ds.timeLeftAtStart = 60;
    DoorStartedMinutesAgo(5);  // 14:00
    // Something on every row, so a clear shows.
    for (int r = 1; r <= 25; ++r) LocalPutCell(r, 40, 'x', 0x07);
  }
  std::string& sent() { return link_->sent; }
  // Null until SetUp has connected the caller, so sent() is valid only from then on.
  TestLink* link_ = nullptr;
};

// bg is what the test passes in, normalised is what ClearScreen must leave in the variable, and
// sequence is the colour code without its ESC.
struct ClearCase {
  int16_t bg, normalised;
  std::string sequence;
};

void PrintTo(const ClearCase& c, std::ostream* os) { *os << "background " << c.bg; }

class ClearScreenBackground : public ScreenPrimitivesTest,
                              public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearScreenBackground, ClearsBothScreensInTheNormalisedColour) {
  const ClearCase& c = GetParam();
  // ClearScreen writes the normalised colour back through its argument, so it needs a variable of
  // its own and not the const parameter.
  int16_t bg = c.bg;
  // Starts away from the top left corner, so that the 1,1 checked below must come from the clear.
  ds.cursorRow = 12;
  ds.cursorCol = 30;
  ClearScreen(bg);
  EXPECT_EQ(bg, c.normalised);
  // The colour goes out before the erase because terminals commonly fill the erased screen with
  // the current background.
  EXPECT_EQ(sent(), E + c.sequence + E + "[2J" + E + "[H");
  EXPECT_EQ(ds.cursorRow, 1);
  EXPECT_EQ(ds.cursorCol, 1);
  // A negative background is handed back unchanged but painted as black, so the attribute is
  // worked out from 0 in that case. For 4 the cell attribute is 4 << 4 | 0x0F, or 0x4F.
  const int shown = c.normalised >= 0 && c.normalised <= 7 ? c.normalised : 0;
  for (int r : {1, 12, 23}) {
    EXPECT_EQ(LocalScreen().At(r, 40).ch, ' ') << r;
    EXPECT_EQ(ScreenAttr(r, 40), (shown << 4) | 0x0F) << r;
  }
  EXPECT_EQ(ScreenText(25, 60, 68), "HOME=Help");  // the status line is back
  EXPECT_EQ(LocalScreen().row(), 1);
  EXPECT_EQ(LocalScreen().col(), 1);
}

// The expected results from 0 up equal the low three bits of the input: 12 gives 4, 17 gives 1,
// and 32 and 40 give 0. ANSI numbers the colours in another order than the PC, so PC red 4 is sent
// as 41 and PC blue 1 as 44.
INSTANTIATE_TEST_SUITE_P(Cases, ClearScreenBackground,
                         ::testing::Values(ClearCase{0, 0, "[1;37;40m"},
                                           ClearCase{4, 4, "[1;37;41m"},
                                           ClearCase{12, 4, "[1;37;41m"},
                                           ClearCase{17, 1, "[1;37;44m"},
                                           ClearCase{31, 7, "[1;37;47m"},
                                           ClearCase{32, 0, "[1;37;40m"},
                                           ClearCase{40, 0, "[1;37;40m"},
                                           ClearCase{-3, -3, "[1;37;40m"}),
                         [](const auto& p) {
                           return CaseName(p.index, "bg" + std::to_string(p.param.bg));
                         });

// A literal has no variable to write the normalised colour back to, yet 12 must still go out as
// red.
TEST_F(ScreenPrimitivesTest, ClearScreenWithALiteralBackground) {
  ClearScreen(12);
  EXPECT_EQ(sent(), E + "[1;37;41m" + E + "[2J" + E + "[H");
}

TEST_F(ScreenPrimitivesTest, CallerWithoutAnsiGetsAFormFeed) {
  ds.ansiDetected = 0;
  int16_t bg = 9;
  ClearScreen(bg);
  EXPECT_EQ(sent(), "\f");
  EXPECT_EQ(LocalScreen().At(23, 40).ch, ' ');
  // Background 9 becomes 1, so the local screen is blue even though the caller was sent no colour.
  EXPECT_EQ(ScreenAttr(23, 40), 0x1F);
  EXPECT_EQ(ScreenText(25, 60, 68), "HOME=Help");
}

TEST_F(ScreenPrimitivesTest, ClearScreenInLocalModeSendsNothing) {
  ds.localMode = 1;
  ClearScreen(0);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(LocalScreen().At(5, 40).ch, ' ');
}

TEST_F(ScreenPrimitivesTest, ClearScreenWithTheMirrorOffLeavesTheLocalScreen) {
  ds.screenDisplay = 0;
  ClearScreen(0);
  EXPECT_EQ(sent(), E + "[1;37;40m" + E + "[2J" + E + "[H");
  EXPECT_EQ(LocalScreen().At(5, 40).ch, 'x');
  // Row 25 keeps its mark too, so the status line is not drawn while the mirror is off.
  EXPECT_EQ(LocalScreen().At(25, 40).ch, 'x');
}

TEST_F(ScreenPrimitivesTest, ClearToEolToAnAnsiCaller) {
  ColorPrint("0123456789", {.fg = 15, .row = 5, .col = 1});
  // Drops what the setup print sent, so that the comparison below sees ClearToEol alone.
  sent().clear();
  ClearToEol(5, 4, 1);
  // This positioning goes out twice: once to reach the field, and again after the erase to put the
  // cursor and the colours back.
  const std::string home = E + "[5;4f" + E + "[0;30;40m" + E + "[0m";
  EXPECT_EQ(sent(), home + E + "[1;37;44m" + E + "[0K" + home);
  EXPECT_EQ(ScreenText(5, 1, 6), "012   ");
  EXPECT_EQ(ScreenAttr(5, 4), 0x1F);
  // Column 40 is far beyond the ten printed digits, so the clear ran on past the text.
  EXPECT_EQ(LocalScreen().At(5, 40).ch, ' ');
  EXPECT_EQ(ds.cursorRow, 5);
  EXPECT_EQ(ds.cursorCol, 4);
  EXPECT_EQ(LocalScreen().row(), 5);
  EXPECT_EQ(LocalScreen().col(), 4);
}

TEST_F(ScreenPrimitivesTest, ClearToEolSendsNothingToACallerWithoutAnsi) {
  ds.ansiDetected = 0;
  ClearToEol(7, 1, 0);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(LocalScreen().At(7, 40).ch, ' ');
  // The tracked cursor moves although the caller received nothing.
  EXPECT_EQ(ds.cursorRow, 7);
  EXPECT_EQ(ds.cursorCol, 1);
}

// Filling the last row up to its last column could scroll the window. The 'A' in row 1 would then
// be gone, and row 24 checks that nothing ran over the bottom edge.
TEST_F(ScreenPrimitivesTest, ClearToEolOnTheLastRowKeepsTheMirrorInPlace) {
  LocalPutCell(1, 1, 'A', 0x07);
  ClearToEol(23, 1, 0);
  EXPECT_EQ(LocalScreen().At(1, 1).ch, 'A');
  EXPECT_EQ(LocalScreen().At(23, 40).ch, ' ');
  EXPECT_EQ(LocalScreen().At(24, 40).ch, 'x');
}

TEST_F(ScreenPrimitivesTest, ClearToEolInLocalModeKeepsTheTrackedCursor) {
  ds.localMode = 1;
  ds.cursorRow = 9;
  ds.cursorCol = 9;
  ClearToEol(3, 1, 0);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(LocalScreen().At(3, 40).ch, ' ');
  EXPECT_EQ(ds.cursorRow, 9);
  EXPECT_EQ(ds.cursorCol, 9);
}

TEST_F(ScreenPrimitivesTest, ClearToEolOutsideTheCallersScreenDoesNothing) {
  ds.cursorRow = 9;
  ds.cursorCol = 9;
  // Each pair has one coordinate just outside rows 1 to 23 or columns 1 to 80, or a negative row,
  // with the other one valid.
  for (auto [row, col] : {std::pair<int16_t, int16_t>{0, 1}, {24, 1}, {-1, 5}, {5, 0}, {5, 81}}) {
    ClearToEol(row, col, 0);
    EXPECT_EQ(sent(), "") << row << "," << col;
  }
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(LocalScreen().At(r, 40).ch, 'x') << r;
  EXPECT_EQ(ds.cursorRow, 9);
  EXPECT_EQ(ds.cursorCol, 9);
}

TEST_F(ScreenPrimitivesTest, BlankFieldLeavesTheCursorAtTheFieldStart) {
  ColorPrint(std::string(30, '#'), {.fg = 15, .row = 4, .col = 1});
  sent().clear();
  int16_t width = 10;
  // The second argument is the last column of the field, so a width of 10 ending at 20 starts at
  // 20 - 10 + 1 = 11. The # signs in columns 10 and 21 must survive.
  BlankField(4, 20, width);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(ScreenText(4, 10, 21), "#          #");
  // Two prints are expected: the ten blanks, then an empty one at the same place that brings the
  // cursor back to column 11.
  EXPECT_EQ(sent(), E + "[4;11f" + E + "[1;37;40m" + std::string(10, ' ') + E + "[0m" + E +
                        "[4;11f" + E + "[1;37;40m" + E + "[0m");
  EXPECT_EQ(ds.cursorCol, 11);

  width = 50;
  BlankField(4, 30, width);
  // Starting at 30 - 50 + 1 = -19 is impossible, so the width is cut to 30 and the field starts in
  // column 1. The caller's variable receives the cut width.
  EXPECT_EQ(width, 30);  // no wider than the columns before endCol
  EXPECT_EQ(ScreenText(4, 1, 30), std::string(30, ' '));
  EXPECT_EQ(ds.cursorCol, 1);
}

TEST_F(ScreenPrimitivesTest, MusicGoesToTheLinkWhateverTheMode) {
  ds.localMode = 1;
  SendMusic("T120L4CDE");
  // Unlike ClearScreen, music is sent in local mode too. The byte 0x0e closes the tune.
  EXPECT_EQ(sent(), E + "[MT120L4CDE\x0e");
  SerialReset();  // no link open: nothing to send to, no failure
  SendMusic("C");
}

}  // namespace
}  // namespace door::test
