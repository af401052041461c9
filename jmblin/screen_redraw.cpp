#include "jmblin/screen_redraw.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "display/color_print.h"
#include "display/fan_out.h"
#include "display/screen_ops.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr int kRows = 23;
constexpr int kCols = 80;

struct Colours {
  int16_t fg = 0, bg = 0, blink = 0;
  bool operator==(const Colours&) const = default;
};

// The colours of a saved cell: the attribute is the high byte; a
// foreground above 15 is a blinking one.
Colours ColoursOf(uint16_t cell) {
  Colours c;
  UnpackAttribute(c.fg, c.bg, static_cast<int16_t>(cell >> 8));
  if (c.fg > 15) {
    c.fg = static_cast<int16_t>(c.fg - 16);
    c.blink = 1;
  }
  return c;
}

void PrintRun(const std::string& run, const Colours& c, int16_t newline) {
  ColorPrint(run, {.fg = c.fg, .bg = c.bg, .blink = c.blink != 0, .newline = newline != 0});
}

// The local copy is put back as the cells were saved. Painting it through
// the runs is not enough: the console, like the PC's, moves to the next row
// as soon as column 80 is written, so each row's line break would move it
// once more and the last two rows would scroll the top ones away.
void PutBackLocalCells(const SavedScreen& buffer) {
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const uint16_t cell = buffer[static_cast<size_t>((row - 1) * kCols + (col - 1))];
      LocalPutCell(row, col, static_cast<uint8_t>(cell & 0xFF), static_cast<uint8_t>(cell >> 8));
    }
  }
}

}  // namespace

void ScreenRedraw(const SavedScreen& buffer) {
  TrapScope trap(loc::kRedrawColours);
  ClearScreen(0);
  std::string run;
  // The first cell is compared with its own colours, blink off.
  Colours previous = ColoursOf(buffer[0]);
  previous.blink = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      trap.At(loc::kRedrawColours);
      const uint16_t cell = buffer[static_cast<size_t>((row - 1) * kCols + (col - 1))];
      const Colours colours = ColoursOf(cell);
      trap.At(loc::kRedrawCharacter);
      const char ch = static_cast<char>(cell & 0xFF);
      if (colours == previous) {
        run += ch;
      } else {
        PrintRun(run, previous, 0);
        PrintRun(std::string(1, ch), colours, 0);
        run.clear();
      }
      previous = colours;
    }
    trap.At(loc::kRedrawRowEnd);
    PrintRun(run, previous, row < kRows ? 1 : 0);
    run.clear();
  }
  OnMirror([&buffer] { PutBackLocalCells(buffer); });
}

}  // namespace door
