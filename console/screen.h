// The local text screen: 80 x 25 cells of CP437 character and PC attribute.
//
// This is the door's "video memory". Everything the door shows locally lands
// here (through the ANSI interpreter or direct cell writes); the view on the
// sysop's terminal only ever draws these cells.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace door {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// A cleared cell: a blank in light grey on black.
inline constexpr Cell kBlankCell{' ', 0x07};

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  ScreenModel();
  // Back to a fresh screen: blank cells, cursor 1,1 shown, attribute 07h,
  // window 1-25. The change counter keeps counting.
  void Reset();

  // Bounds-checked cell access, 1-based; out of range reads a blank cell and
  // writes nothing.
  Cell At(int row, int col) const;
  void Put(int row, int col, Cell cell);
  // Writes the characters from (row, col) on in attr, the part that fits in
  // the row; the cursor does not move. One change for the whole run.
  void PutRun(int row, int col, std::string_view chars, uint8_t attr);

  // Cursor (1-based), current attribute, cursor visibility.
  int row() const { return row_; }
  int col() const { return col_; }
  void MoveTo(int row, int col);  // clamped to the screen
  uint8_t attr() const { return attr_; }
  void SetAttr(uint8_t attr) { attr_ = attr; }
  bool cursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool v);

  // Scrolling window, rows top..bottom inclusive (1-23 for the door's
  // output, 1-25 when a routine widens it).
  int windowTop() const { return top_; }
  int windowBottom() const { return bottom_; }
  // Clamped to the screen; a bottom above top becomes top.
  void SetWindow(int top, int bottom);

  // Scrolls the window up one row; the new bottom row is blank in attr.
  void ScrollUp();
  // Blanks cells [col1, col2] of a row in the current attribute (the span
  // is clipped to the screen).
  void ClearSpan(int row, int col1, int col2);
  // Blanks the whole window in the current attribute and homes the cursor
  // to the window's top-left.
  void ClearWindow();

  // Raw cells in row-major order (the 2000 words of a screen save).
  const std::array<Cell, kRows * kCols>& cells() const { return cells_; }

  // Change counter, so the view redraws only when something changed.
  uint64_t generation() const { return generation_; }

 private:
  std::array<Cell, kRows * kCols> cells_;
  int row_ = 1, col_ = 1;
  uint8_t attr_ = 0x07;
  bool cursorVisible_ = true;
  int top_ = 1, bottom_ = 25;
  uint64_t generation_ = 0;

  static int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void Changed() { ++generation_; }
};

}  // namespace door
