// Lines of box characters: the pieces, the joins with lines already shown,
// the shortening at the screen's edges and the cursor given back.
#include <ostream>
#include <string>

#include "support/case_names.h"
#include "console/console.h"
#include "lines/draw_line.h"
#include "support/door_test.h"

namespace door::test {
namespace {

// A std::string rather than a character pointer, so the expected bytes can be joined with + from
// the escape character onwards.
const std::string E = "\x1b";

class DrawLineTest : public DoorTest {
 protected:
  // The remote ANSI caller lets a test check the bytes sent as well as the local screen. The
  // cursor starts at row 12, column 34, on no line drawn here, so giving it back shows up as
  // [12;34f.
  void SetUp() override {
    DoorTest::SetUp();
    link_ = &RemoteAnsiCaller();
    LocalSetWindow(1, 23);
    ds.cursorRow = 12;
    ds.cursorCol = 34;
  }
  static uint8_t Ch(int row, int col) { return LocalScreen().At(row, col).ch; }
  static std::string Run(uint8_t ch, size_t n) { return std::string(n, static_cast<char>(ch)); }
  std::string& sent() { return link_->sent; }
  // Not owned, and null until SetUp has run, so sent() can be used only after that.
  TestLink* link_ = nullptr;
};

TEST_F(DrawLineTest, TitleRuleAndTheCursorGivenBack) {
  // Variables rather than literals, because DrawLine corrects them in place. 28 cells from column
  // 27 end at 27 + 28 - 1 = 54.
  int16_t row = 7, col = 27, length = 28;
  DrawLine(row, col, length, "H", 0, 2, 14, 0);
  EXPECT_EQ(ScreenText(7, 27, 54), Run(205, 28));
  EXPECT_EQ(Ch(7, 26), ' ');
  EXPECT_EQ(Ch(7, 55), ' ');
  for (int c = 27; c <= 54; ++c) EXPECT_EQ(ScreenAttr(7, c), 0x0E) << c;
  // The whole stream is compared, so an extra or reordered sequence fails: position, colour, the
  // cells, reset, then the old cursor position and a colour set and reset again.
  EXPECT_EQ(sent(), E + "[7;27f" + E + "[1;33;40m" + Run(205, 28) + E + "[0m" + E + "[12;34f" + E +
                        "[1;37;40m" + E + "[0m");
  EXPECT_EQ(ds.cursorRow, 12);
  EXPECT_EQ(ds.cursorCol, 34);
}

struct CrossCase {
  const char* name;
  std::string firstDir;
  int16_t firstStyle;
  std::string secondDir;
  int16_t secondStyle;
  uint8_t crossing;
};

// gtest finds this through the argument's namespace and prints a failing case by its name instead
// of as raw bytes.
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class DrawLineCrossing : public DrawLineTest, public ::testing::WithParamInterface<CrossCase> {};

// The horizontal line lies on row 10 from column 5, the vertical one in
// column 10 from row 5: they cross at (10, 10).
void DrawCrossPart(const std::string& dir, int16_t style) {
  // The horizontal part covers columns 5 to 24 and the vertical part rows 5 to 14, so either order
  // of drawing meets at the same cell.
  if (dir == "H")
    DrawLineAt(10, 5, 20, "H", 0, style, 7, 0);
  else
    DrawLineAt(5, 10, 10, "V", 0, style, 7, 0);
}

TEST_P(DrawLineCrossing, JoinsWithTheLineAlreadyShown) {
  const CrossCase& c = GetParam();
  DrawCrossPart(c.firstDir, c.firstStyle);
  DrawCrossPart(c.secondDir, c.secondStyle);
  EXPECT_EQ(Ch(10, 10), c.crossing);
  // Away from the crossing each line keeps its own fill.
  EXPECT_EQ(Ch(10, 6), c.firstDir == "H" ? (c.firstStyle == 2 ? 205 : 196)
                                         : (c.secondStyle == 2 ? 205 : 196));
  EXPECT_EQ(Ch(6, 10), c.firstDir == "V" ? (c.firstStyle == 2 ? 186 : 179)
                                         : (c.secondStyle == 2 ? 186 : 179));
}

// The four pairings of styles, each drawn in both orders: the joining character depends on which
// direction is double, not on which line came last. 215 has the double line vertical, 216 has it
// horizontal.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLineCrossing,
    ::testing::Values(CrossCase{"DoubleVerticalOverSingle", "H", 1, "V", 2, 215},
                      CrossCase{"SingleHorizontalOverDouble", "V", 2, "H", 1, 215},
                      CrossCase{"DoubleOverDoubleV", "H", 2, "V", 2, 206},
                      CrossCase{"DoubleOverDoubleH", "V", 2, "H", 2, 206},
                      CrossCase{"SingleOverSingleV", "H", 1, "V", 1, 197},
                      CrossCase{"SingleOverSingleH", "V", 1, "H", 1, 197},
                      CrossCase{"SingleVerticalOverDouble", "H", 2, "V", 1, 216},
                      CrossCase{"DoubleHorizontalOverSingle", "V", 1, "H", 2, 216}),
    [](const auto& test) { return std::string(test.param.name); });

struct PieceCase {
  int16_t ends, style;
  uint8_t hFirst, hFill, hLast, vTop, vFill, vBottom;
};

void PrintTo(const PieceCase& c, std::ostream* os) {
  *os << "ends " << c.ends << ", style " << c.style;
}

class DrawLinePieces : public DrawLineTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(DrawLinePieces, EndsAndStyleChooseTheCharacters) {
  const PieceCase& p = GetParam();
  // Five cells from column 20 end at column 24, so column 22 is plain fill between the two end
  // pieces.
  DrawLineAt(3, 20, 5, "H", p.ends, p.style, 7, 0);
  EXPECT_EQ(Ch(3, 20), p.hFirst);
  EXPECT_EQ(Ch(3, 22), p.hFill);
  EXPECT_EQ(Ch(3, 24), p.hLast);
  // The lower-case letter is deliberate: direction is accepted in either case. Four cells cover
  // rows 5 to 8, and row 9 must stay blank.
  DrawLineAt(5, 60, 4, "v", p.ends, p.style, 7, 0);
  EXPECT_EQ(Ch(5, 60), p.vTop);
  EXPECT_EQ(Ch(6, 60), p.vFill);
  EXPECT_EQ(Ch(8, 60), p.vBottom);
  EXPECT_EQ(Ch(9, 60), ' ');
}

// The ends value picks the style of the line met at each end, the style value that of the line
// itself: ends 1 with style 2 gives 198, a double line leaving a single one. Values outside the
// range fall back to single, so 0/3 equals 0/1 and 5/9 equals 1/1.
INSTANTIATE_TEST_SUITE_P(Cases, DrawLinePieces,
                         ::testing::Values(PieceCase{0, 1, 196, 196, 196, 179, 179, 179},
                                           PieceCase{0, 2, 205, 205, 205, 186, 186, 186},
                                           PieceCase{1, 2, 198, 205, 181, 210, 186, 208},
                                           PieceCase{2, 1, 199, 196, 182, 209, 179, 207},
                                           PieceCase{2, 2, 204, 205, 185, 203, 186, 202},
                                           PieceCase{1, 1, 195, 196, 180, 194, 179, 193},
                                           PieceCase{0, 3, 196, 196, 196, 179, 179, 179},
                                           PieceCase{5, 9, 195, 196, 180, 194, 179, 193}),
                         [](const auto& p) {
                           return CaseName(p.index, "ends" + std::to_string(p.param.ends) +
                                                        "style" + std::to_string(p.param.style));
                         });

TEST_F(DrawLineTest, ShortenedAtColumn80AndRow23) {
  // Twenty cells would run to column 89. The length is cut to 80 - 70 = 10, which ends the line at
  // column 79 and leaves column 80 blank.
  int16_t row = 5, col = 70, length = 20;
  DrawLine(row, col, length, "H", 2, 2, 7, 0);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(Ch(5, 70), 204);
  EXPECT_EQ(ScreenText(5, 71, 78), Run(205, 8));
  EXPECT_EQ(Ch(5, 79), 185);
  EXPECT_EQ(Ch(5, 80), ' ');

  // Downwards the limit is row 22: 23 - 15 = 8 cells, rows 15 to 22.
  row = 15, col = 3, length = 20;
  DrawLine(row, col, length, "V", 0, 1, 7, 0);
  EXPECT_EQ(length, 8);
  for (int r = 15; r <= 22; ++r) EXPECT_EQ(Ch(r, 3), 179) << r;
  EXPECT_EQ(Ch(23, 3), ' ');
}

TEST_F(DrawLineTest, PositionAndLengthAreCorrectedInTheCallersVariables) {
  // A length below 2 is raised to 2, but shortening at an edge can still leave 1 or 0, as the next
  // two tests show.
  int16_t row = 30, col = 0, length = 1;
  DrawLine(row, col, length, "H", 0, 1, 7, 0);
  EXPECT_EQ(row, 22);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(ScreenText(22, 1, 3), Run(196, 2) + " ");

  // Column 80 is allowed for a vertical line, although a horizontal one stops at column 79.
  row = -5, col = 99, length = -7;
  DrawLine(row, col, length, "V", 0, 1, 7, 0);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 80);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(Ch(1, 80), 179);
  EXPECT_EQ(Ch(2, 80), 179);
}

TEST_F(DrawLineTest, HorizontalLineFromColumn80DrawsNothing) {
  // The room left is 80 - 80 = 0 cells, so not even an end piece may appear.
  int16_t row = 4, col = 80, length = 5;
  DrawLine(row, col, length, "H", 2, 2, 7, 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Ch(4, 80), ' ');
  EXPECT_EQ(sent(), E + "[12;34f" + E + "[1;37;40m" + E + "[0m");  // only the cursor put back
}

TEST_F(DrawLineTest, VerticalLineOnTheLastRowIsOneCell) {
  int16_t row = 22, col = 5, length = 6;
  DrawLine(row, col, length, "V", 2, 2, 7, 0);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(Ch(22, 5), 202);  // the bottom piece wins the single cell
  EXPECT_EQ(Ch(23, 5), ' ');
}

class DrawLineDirection : public DrawLineTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DrawLineDirection, InvalidDirectionShowsTheMessageAndDrawsNothing) {
  // The message goes to the row after the cursor, hence row 7, and its 50 characters centre on
  // columns 15 to 64.
  ds.cursorRow = 6;
  ds.cursorCol = 9;
  DrawLineAt(3, 20, 10, GetParam(), 0, 1, 7, 0);
  const std::string message = "Invalid Direction! Must be H or V string variable.";
  EXPECT_EQ(ScreenText(7, 15, 64), message);  // centred on the next row
  // 0x8C is blinking (0x80) bright red (12) on black. The remote side gets this as two sequences,
  // bright first and then blink.
  EXPECT_EQ(ScreenAttr(7, 15), 0x8C);
  EXPECT_NE(sent().find(E + "[7;15f" + E + "[1;31;40m" + E + "[5;31;40m" + message),
            std::string::npos);
  EXPECT_EQ(ScreenText(3, 20, 29), std::string(10, ' '));
  EXPECT_EQ(ds.cursorRow, 6);
  EXPECT_EQ(ds.cursorCol, 9);
}

// Only the single letter counts: a blank before it, a second letter or a whole word beginning with
// it is refused.
INSTANTIATE_TEST_SUITE_P(Cases, DrawLineDirection,
                         ::testing::Values("X", "", "HV", " H", "horizontal"),
                         [](const auto& p) { return CaseName(p.index, p.param); });

}  // namespace
}  // namespace door::test
