// Whole screens and changed runs of cells, encoded and applied.
#include "nodeconsole/screen_updates.h"

#include <vector>

#include "nodeconsole/wire.h"

namespace door::nodeconsole {

namespace {

constexpr int kRows = ScreenModel::kRows;
constexpr int kCols = ScreenModel::kCols;
constexpr size_t kCursorBytes = 3;
// The exact size of a Screen payload: 3 cursor bytes, then a character and an attribute byte for
// each cell.
constexpr size_t kScreenPayload = kCursorBytes + 2 * kRows * kCols;
// Unchanged cells inside a run cost 2 bytes each, a new run 3: runs closer
// than this are sent as one.
constexpr int kJoinGap = 2;

// Rows and columns count from 1: (1, 1) is index 0 and (2, 1) is index kCols.
size_t Index(int row, int col) { return static_cast<size_t>((row - 1) * kCols + (col - 1)); }

void PutCursor(std::string& out, int row, int col, bool shown) {
  PutU8(out, static_cast<uint8_t>(row));
  PutU8(out, static_cast<uint8_t>(col));
  PutU8(out, shown ? 1 : 0);
}

void PutCell(std::string& out, Cell cell) {
  PutU8(out, cell.ch);
  PutU8(out, cell.attr);
}

struct Cursor {
  uint8_t row = 1, col = 1, shown = 1;
};

bool ReadCursor(WireReader& in, Cursor& cursor) {
  if (!in.U8(cursor.row) || !in.U8(cursor.col) || !in.U8(cursor.shown)) return false;
  return cursor.row >= 1 && cursor.row <= kRows && cursor.col >= 1 && cursor.col <= kCols &&
         cursor.shown <= 1;
}

void SetCursor(ScreenModel& model, const Cursor& cursor) {
  model.MoveTo(cursor.row, cursor.col);
  model.SetCursorVisible(cursor.shown != 0);
}

// cells points into the payload being decoded, so a Run must not outlive it.
struct Run {
  int row, col;
  std::string_view cells;  // 2 bytes a cell
};

// The changed runs of one row, appended to out.
void RowChanges(std::string& out, const ScreenImage& sent, const ScreenModel& screen, int row) {
  int col = 1;
  while (col <= kCols) {
    if (sent.cells[Index(row, col)] == screen.At(row, col)) {
      ++col;
      continue;
    }
    int end = col;  // last changed column of the run
    // The window moves on with end, so nearby changes chain into one run. With columns 5 and 8
    // changed, the scan from 5 reaches 8 and sends one run of 4 cells; with 5 and 9 it stops at 8
    // and two runs result.
    for (int next = col + 1; next <= kCols && next <= end + kJoinGap + 1; ++next)
      if (!(sent.cells[Index(row, next)] == screen.At(row, next))) end = next;
    PutU8(out, static_cast<uint8_t>(row));
    PutU8(out, static_cast<uint8_t>(col));
    PutU8(out, static_cast<uint8_t>(end - col + 1));
    for (int c = col; c <= end; ++c) PutCell(out, screen.At(row, c));
    col = end + 1;
  }
}

}  // namespace

ScreenImage ScreenImage::Of(const ScreenModel& screen) {
  ScreenImage image;
  image.cells = screen.cells();
  image.row = screen.row();
  image.col = screen.col();
  image.cursorShown = screen.cursorVisible();
  return image;
}

std::string EncodeScreen(const ScreenModel& screen) {
  std::string out;
  out.reserve(kScreenPayload);
  PutCursor(out, screen.row(), screen.col(), screen.cursorVisible());
  for (const Cell& cell : screen.cells()) PutCell(out, cell);
  return out;
}

// Compares the model with sent row by row and stores the new image in sent before the caller has
// delivered anything. The returned message must therefore reach the watcher, and in order, since
// the next call encodes only the differences from that image.
std::optional<Message> EncodeUpdate(ScreenImage& sent, const ScreenModel& screen) {
  std::string runs;
  for (int row = 1; row <= kRows; ++row) RowChanges(runs, sent, screen, row);
  const bool cursorMoved = sent.row != screen.row() || sent.col != screen.col() ||
                           sent.cursorShown != screen.cursorVisible();
  if (runs.empty() && !cursorMoved) return std::nullopt;
  sent = ScreenImage::Of(screen);
  // Each run adds 3 bytes to its cells, so widespread changes can cost as much as a full screen;
  // on a tie the full screen is sent.
  if (kCursorBytes + runs.size() >= kScreenPayload)
    return Message{MessageType::Screen, EncodeScreen(screen)};
  std::string out;
  PutCursor(out, screen.row(), screen.col(), screen.cursorVisible());
  out += runs;
  return Message{MessageType::Changes, std::move(out)};
}

bool ApplyScreen(std::string_view payload, ScreenModel& model) {
  WireReader in(payload);
  Cursor cursor;
  // The exact size check up front is why the cell reads in the loop below need no checks of their
  // own.
  if (payload.size() != kScreenPayload || !ReadCursor(in, cursor)) return false;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      Cell cell;
      in.U8(cell.ch);
      in.U8(cell.attr);
      model.Put(row, col, cell);
    }
  }
  SetCursor(model, cursor);
  return true;
}

bool ApplyChanges(std::string_view payload, ScreenModel& model) {
  WireReader in(payload);
  Cursor cursor;
  if (!ReadCursor(in, cursor)) return false;
  // Every run is checked before any cell is changed.
  std::vector<Run> runs;
  while (!in.AtEnd()) {
    uint8_t row = 0, col = 0, count = 0;
    if (!in.U8(row) || !in.U8(col) || !in.U8(count)) return false;
    // The bytes are promoted to int before the sum, so column 200 with count 100 gives 299 rather
    // than wrapping round to 43.
    if (row < 1 || row > kRows || col < 1 || count < 1 || col + count - 1 > kCols) return false;
    const std::string_view cells = in.Bytes(2 * static_cast<size_t>(count));
    // count is at least 1 here, so a complete run is never empty; an empty view is taken to mean
    // that the payload ended inside the run.
    if (cells.empty()) return false;
    runs.push_back(Run{row, col, cells});
  }
  for (const Run& run : runs) {
    for (size_t i = 0; i < run.cells.size() / 2; ++i) {
      model.Put(run.row, run.col + static_cast<int>(i),
                Cell{static_cast<uint8_t>(run.cells[2 * i]),
                     static_cast<uint8_t>(run.cells[2 * i + 1])});
    }
  }
  SetCursor(model, cursor);
  return true;
}

}  // namespace door::nodeconsole
