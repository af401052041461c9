#include "clreol/clear_to_eol.h"

#include <algorithm>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/color_sequence.h"
#include "display/fan_out.h"
#include "serial/serial.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

void ClearToEolStep(int16_t row, int16_t col, int16_t bg) {
  TrapScope trap(loc::kClearToEol);
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  trap.At(loc::kClearToEolColour);
  std::string clear = ColorSequence(15, bg);
  trap.At(loc::kClearToEolErase);
  clear += std::string(kEsc) + "[0K";

  OnMirror([&] {
    trap.At(loc::kClearToEolMirrorMove);
    LocalGotoXY(row, col);
    trap.At(loc::kClearToEolMirrorWrite);
    LocalWrite(clear);
    // The line break after the erase only moves the cursor to the start of
    // the next row, as the console device did: as a write it would scroll
    // the mirror on row 23, where the caller's screen does not move.
    LocalGotoXY(std::min(row + 1, 25), 1);
  });
  if (CallerGetsCopy()) {
    trap.At(loc::kClearToEolCallerMove);
    ColorPrint(std::string_view(), {.fg = 0, .row = row, .col = col});
    trap.At(loc::kClearToEolCallerWrite);
    if (ds.ansiDetected != 0) ToCaller(clear);
  }
  trap.At(loc::kClearToEolCursorBack);
  ColorPrint(std::string_view(), {.fg = 0, .row = ds.cursorRow, .col = ds.cursorCol});
  trap.At(loc::kClearToEolMirrorCursor);
  LocalGotoXY(ds.cursorRow, ds.cursorCol);
  trap.At(loc::kClearToEolDone);
}

}  // namespace

void ClearToEol(int16_t row, int16_t col, int16_t bg) {
  AsOneStep([=] { ClearToEolStep(row, col, bg); });
}

}  // namespace door
