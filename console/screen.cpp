#include "console/screen.h"

#include <algorithm>

namespace door {

namespace {

bool OnScreen(int row, int col) {
  return row >= 1 && row <= ScreenModel::kRows && col >= 1 && col <= ScreenModel::kCols;
}

}  // namespace

ScreenModel::ScreenModel() { cells_.fill(kBlankCell); }

void ScreenModel::Reset() {
  cells_.fill(kBlankCell);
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

void ScreenModel::PutRun(int row, int col, std::string_view chars, uint8_t attr) {
  if (!OnScreen(row, col) || chars.empty()) return;
  const size_t fits = std::min(chars.size(), static_cast<size_t>(kCols - col + 1));
  Cell* cell = &cells_[Index(row, col)];
  for (size_t i = 0; i < fits; ++i) cell[i] = Cell{static_cast<uint8_t>(chars[i]), attr};
  Changed();
}

void ScreenModel::MoveTo(int row, int col) {
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  if (row == row_ && col == col_) return;
  row_ = row;
  col_ = col;
  Changed();
}

void ScreenModel::SetCursorVisible(bool v) {
  if (v == cursorVisible_) return;
  cursorVisible_ = v;
  Changed();
}

void ScreenModel::SetWindow(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  bottom_ = std::clamp(bottom, top_, kRows);
}

void ScreenModel::ScrollUp() {
  auto first = cells_.begin() + Index(top_, 1);
  auto end = cells_.begin() + Index(bottom_, 1) + kCols;
  std::copy(first + kCols, end, first);
  std::fill(end - kCols, end, Cell{' ', attr_});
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
