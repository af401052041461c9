// The local text screen: 80 x 25 cells of CP437 character and PC attribute.
//
// This is the door's "video memory". Everything the door shows locally lands
// here (through the ANSI interpreter or direct cell writes); the view on the
// sysop's terminal only ever draws these cells.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace door {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The character, then its attribute: two bytes, as a screen save holds them.
static_assert(sizeof(Cell) == 2);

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
  void PutRun(int row, int col, std::string_view chars, uint8_t attr) {
    if (!OnScreen(row, col) || chars.empty()) return;
    const size_t room = static_cast<size_t>(kCols - col + 1);
    const size_t fits = chars.size() < room ? chars.size() : room;
    Cell* cell = &cells_[Index(row, col)];
    const char* from = chars.data();
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen characters at a time, each paired with the attribute, then
    // what is left in pieces of 8, 4, 2 and 1 (most runs in art are a few
    // characters long).
    const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
    for (; i + 16 <= fits; i += 16) {
      const __m128i ch = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + i), _mm_unpacklo_epi8(ch, attrs));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + i + 8), _mm_unpackhi_epi8(ch, attrs));
    }
    if (fits - i >= 8) {
      int64_t eight = 0;
      std::memcpy(&eight, from + i, 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + i),
                       _mm_unpacklo_epi8(_mm_cvtsi64_si128(eight), attrs));
      i += 8;
    }
    if (fits - i >= 4) {
      int32_t four = 0;
      std::memcpy(&four, from + i, 4);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cell + i),
                       _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), attrs));
      i += 4;
    }
    if (fits - i >= 2) {
      const auto pairs = static_cast<uint32_t>(static_cast<uint8_t>(from[i]) | attr << 8 |
                                               static_cast<uint32_t>(static_cast<uint8_t>(from[i + 1])) << 16 |
                                               static_cast<uint32_t>(attr) << 24);
      std::memcpy(static_cast<void*>(cell + i), &pairs, sizeof pairs);
      i += 2;
    }
    if (i < fits) cell[i] = Cell{static_cast<uint8_t>(from[i]), attr};
#else
    for (; i < fits; ++i) cell[i] = Cell{static_cast<uint8_t>(from[i]), attr};
#endif
    Changed();
  }

  // Cursor (1-based), current attribute, cursor visibility.
  int row() const { return row_; }
  int col() const { return col_; }
  void MoveTo(int row, int col) {  // clamped to the screen
    row = row < 1 ? 1 : (row > kRows ? kRows : row);
    col = col < 1 ? 1 : (col > kCols ? kCols : col);
    if (row == row_ && col == col_) return;
    row_ = row;
    col_ = col;
    Changed();
  }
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

  // The cells in row-major order (the 2000 words of a screen save), as a
  // copy: the rows are not kept in screen order.
  std::array<Cell, kRows * kCols> cells() const;
  // The 80 cells of a row (1-25), valid until the next scroll.
  const Cell* RowCells(int row) const { return &cells_[Index(row, 1)]; }

  // Change counter, so the view redraws only when something changed.
  uint64_t generation() const { return generation_; }

 private:
  // The rows' cells are kept in slots, and slotOf_ says which slot holds
  // which screen row: a scroll of the window moves the 23 or 25 slot
  // numbers round and blanks one row, instead of copying every row up.
  std::array<Cell, kRows * kCols> cells_;
  std::array<uint8_t, kRows> slotOf_;
  int row_ = 1, col_ = 1;
  uint8_t attr_ = 0x07;
  bool cursorVisible_ = true;
  int top_ = 1, bottom_ = 25;
  uint64_t generation_ = 0;

  static bool OnScreen(int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  }
  int Index(int row, int col) const { return slotOf_[row - 1] * kCols + (col - 1); }
  void ResetSlots();
  void Changed() { ++generation_; }
};

}  // namespace door
