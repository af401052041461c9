/*
 * Draws a line by working out its characters before any is printed: position and length are cut to
 * the drawing area, a table row gives the fill and end pieces, and each cell is compared with the
 * local screen so that crossings become joints. The lines to be joined must therefore already be
 * on that screen. DrawLineAt and the LineOptions form hand copies to the form with reference
 * parameters, which does the work and puts the cursor back.
 */
#include "lines/draw_line.h"

#include <algorithm>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "serial/serial.h"
#include "support/failure.h"
#include "support/text.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// Box-drawing characters of code page 437 used here.
constexpr uint8_t kSingleH = 196;  // ─
constexpr uint8_t kDoubleH = 205;  // ═
constexpr uint8_t kSingleV = 179;  // │
constexpr uint8_t kDoubleV = 186;  // ║
constexpr uint8_t kCrossDD = 206;  // ╬
constexpr uint8_t kCrossDvSh = 215;  // ╫ double vertical, single horizontal
constexpr uint8_t kCrossSvDh = 216;  // ╪ single vertical, double horizontal
constexpr uint8_t kCrossSS = 197;  // ┼

struct LinePieces {
  uint8_t fill, first, last;
};

struct PieceRow {
  int16_t ends, style;  // -1: any other value
  LinePieces horizontal, vertical;
};

// Fill, first and last character by (ends, style); the first matching row
// wins, the last row matches everything.
constexpr PieceRow kPieces[] = {
    {0, 1, {196, 0, 0}, {179, 0, 0}},
    {0, 2, {205, 0, 0}, {186, 0, 0}},
    {1, 2, {205, 198, 181}, {186, 210, 208}},
    {2, 1, {196, 199, 182}, {179, 209, 207}},
    {2, 2, {205, 204, 185}, {186, 203, 202}},
    {-1, -1, {196, 195, 180}, {179, 194, 193}},
};

// Ends 1 with style 2 gives fill 205 with end pieces 198 and 181 across, while ends 1 with style 1
// has no row of its own and gets the last one, 196 with 195 and 180.
const PieceRow& PiecesFor(int16_t ends, int16_t style) {
  for (const PieceRow& row : kPieces)
    if ((row.ends == ends && row.style == style) || row.ends == -1) return row;
  return kPieces[std::size(kPieces) - 1];
}

// The character a horizontal fill becomes where it meets what is shown.
uint8_t JoinHorizontal(uint8_t fill, uint8_t shown) {
  if (shown == kDoubleV) return fill == kDoubleH ? kCrossDD : kCrossDvSh;
  if (shown == kSingleV) return fill == kDoubleH ? kCrossSvDh : kCrossSS;
  return fill;
}

// The character a vertical fill becomes where it meets what is shown.
uint8_t JoinVertical(uint8_t fill, uint8_t shown) {
  // Only plain lines are joined: fill 186 over a shown 205 gives 206, fill 179 over it gives 216.
  // Corners and tees already shown are overwritten by the fill.
  if (shown == kDoubleH) return fill == kDoubleV ? kCrossDD : kCrossSvDh;
  if (shown == kSingleH) return fill == kDoubleV ? kCrossDvSh : kCrossSS;
  return fill;
}

// The cells of the line, joined with the local screen from (row, col) on.
std::string LineCells(int row, int col, int length, bool horizontal, int16_t ends,
                      const LinePieces& pieces) {
  std::string cells;
  for (int i = 0; i < length; ++i) {
    const int r = horizontal ? row : row + i;
    const int c = horizontal ? col + i : col;
    const uint8_t shown = LocalScreen().At(r, c).ch;
    cells += static_cast<char>(horizontal ? JoinHorizontal(pieces.fill, shown)
                                          : JoinVertical(pieces.fill, shown));
  }
  // The end pieces replace whatever joint was worked out for those cells. With a single cell, as
  // from column 79, first and last fall on the same one and last stays.
  if (ends != 0 && !cells.empty()) {
    cells.front() = static_cast<char>(pieces.first);
    cells.back() = static_cast<char>(pieces.last);
  }
  return cells;
}

// Clamping keeps 40000 at 32767; a bare cast would turn it negative.
int16_t To16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

}  // namespace

void DrawLine(int16_t& row, int16_t& col, int16_t& length, std::string_view direction,
              int16_t ends, int16_t style, int16_t fg, int16_t bg) {
  AsOneStep([&] {
    TrapScope trap(loc::kDrawLine);
    const int16_t savedRow = ds.cursorRow;
    const int16_t savedCol = ds.cursorCol;
    // The minimum applies to the request only; the cuts below may still leave one cell or none.
    length = std::max<int16_t>(length, 2);
    row = std::clamp<int16_t>(row, 1, 22);
    col = std::clamp<int16_t>(col, 1, 80);

    const std::string dir = UpperCased(direction);
    if (dir != "H" && dir != "V") {
      NewLines(1);
      ColorPrint("Invalid Direction! Must be H or V string variable.", {.fg = 12, .blink = true, .newline = true, .centre = true});
    } else {
      const bool horizontal = dir == "H";
      // Twenty cells from column 70 become 10, columns 70 to 79.
      if (horizontal && col + length > 80) length = static_cast<int16_t>(80 - col);
      // Ten cells from row 20 become 3, rows 20 to 22. As row is at most 22, at least one cell
      // remains.
      if (!horizontal && row + length > 23) length = static_cast<int16_t>(23 - row);
      const PieceRow& pieces = PiecesFor(ends, style);
      const std::string cells = LineCells(row, col, length, horizontal, ends,
                                          horizontal ? pieces.horizontal : pieces.vertical);
      // A horizontal line from column 80 has no cells: nothing is drawn.
      if (horizontal && !cells.empty()) {
        ColorPrint(cells, {.fg = fg, .bg = bg, .row = row, .col = col});
      } else if (!horizontal) {
        // Text runs along a row, so each cell of a vertical line is printed at a position of its
        // own.
        for (size_t i = 0; i < cells.size(); ++i)
          ColorPrint(std::string_view(&cells[i], 1), fg, bg, 0, 0,
                     static_cast<int16_t>(row + static_cast<int>(i)), col, 0, 0, 0, 0);
      }
    }
    ColorPrint(std::string_view(), {.fg = 15, .row = savedRow, .col = savedCol});
  });
}

void DrawLineAt(int row, int col, int length, std::string_view direction, int ends, int style,
                int fg, int bg) {
  int16_t r = To16(row), c = To16(col), n = To16(length);
  DrawLine(r, c, n, direction, To16(ends), To16(style), To16(fg), To16(bg));
}

void DrawLine(const LineOptions& line) {
  int16_t row = line.row, col = line.col, length = line.length;
  DrawLine(row, col, length, line.direction == LineDirection::kVertical ? "V" : "H",
           static_cast<int16_t>(line.ends), static_cast<int16_t>(line.style), line.fg, line.bg);
}

}  // namespace door
