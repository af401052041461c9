/*
 * Screen rows reach their cells through slotOf_, so reads, writes and clears stay correct after
 * scrolls have shuffled the slots. Changes that can show on screen step the generation counter the
 * view compares before drawing; SetWindow alters no cell and leaves it alone.
 */
#include "console/screen.h"

#include <algorithm>

namespace door {

ScreenModel::ScreenModel() {
  cells_.fill(kBlankCell);
  ResetSlots();
}

void ScreenModel::ResetSlots() {
  for (int r = 0; r < kRows; ++r) slotOf_[r] = static_cast<uint8_t>(r);
}

std::array<Cell, ScreenModel::kRows * ScreenModel::kCols> ScreenModel::cells() const {
  std::array<Cell, kRows * kCols> inOrder;
  // Copied row by row through the slots, since cells_ itself may be out of screen order.
  for (int r = 1; r <= kRows; ++r)
    std::copy_n(RowCells(r), kCols, inOrder.begin() + (r - 1) * kCols);
  return inOrder;
}

void ScreenModel::Reset() {
  cells_.fill(kBlankCell);
  ResetSlots();
  row_ = col_ = 1;
  attr_ = 0x07;
  cursorVisible_ = true;
  top_ = 1;
  bottom_ = kRows;
  Changed();
}

Cell ScreenModel::At(int row, int col) const {
  if (!OnScreen(row, col)) return kBlankCell;
  return cells_[Index(row, col)];
}

void ScreenModel::Put(int row, int col, Cell cell) {
  if (!OnScreen(row, col)) return;
  cells_[Index(row, col)] = cell;
  Changed();
}

void ScreenModel::SetCursorVisible(bool v) {
  if (v == cursorVisible_) return;
  cursorVisible_ = v;
  Changed();
}

void ScreenModel::SetWindow(int top, int bottom) {
  // The clamped top is the lower limit for bottom, so (30, 10) gives 25-25.
  top_ = std::clamp(top, 1, kRows);
  bottom_ = std::clamp(bottom, top_, kRows);
}

void ScreenModel::ScrollUp() {
  auto first = slotOf_.begin() + (top_ - 1);
  auto last = slotOf_.begin() + bottom_;
  std::rotate(first, first + 1, last);
  // Looked up after the rotation: with fresh slots and window 1-23, row 23 now holds slot 0, the
  // old top row. Looked up earlier, it would blank the text moving to row 22.
  auto row = cells_.begin() + Index(bottom_, 1);
  std::fill(row, row + kCols, Cell{' ', attr_});
  Changed();
}

void ScreenModel::ClearSpan(int row, int col1, int col2) {
  if (row < 1 || row > kRows) return;
  col1 = std::max(col1, 1);
  col2 = std::min(col2, kCols);
  if (col1 > col2) return;
  auto first = cells_.begin() + Index(row, col1);
  std::fill(first, first + (col2 - col1 + 1), Cell{' ', attr_});
  Changed();
}

void ScreenModel::ClearWindow() {
  for (int r = top_; r <= bottom_; ++r) ClearSpan(r, 1, kCols);
  MoveTo(top_, 1);
}

}  // namespace door
