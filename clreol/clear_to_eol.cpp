#include "clreol/clear_to_eol.h"

#include <algorithm>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/fan_out.h"
#include "support/failure.h"

namespace door {

void ClearToEol(int16_t row, int16_t col, int16_t bg) {
  TrapScope trap(9102);
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  trap.At(9104);
  std::string clear = ColorSequence(15, bg);
  trap.At(9111);
  clear += std::string(kEsc) + "[0K";

  OnMirror([&] {
    trap.At(9112);
    LocalGotoXY(row, col);
    trap.At(9116);
    LocalWrite(clear);
    // The line break after the erase only moves the cursor to the start of
    // the next row, as the console device did: as a write it would scroll
    // the mirror on row 23, where the caller's screen does not move.
    LocalGotoXY(std::min(row + 1, 25), 1);
  });
  if (CallerGetsCopy()) {
    trap.At(9117);
    ColorPrint(std::string_view(), 0, 0, 0, 0, row, col, 0, 0, 0, 0);
    trap.At(9118);
    if (ds.ansiDetected != 0) ToCaller(clear);
  }
  trap.At(9119);
  ColorPrint(std::string_view(), 0, 0, 0, 0, ds.cursorRow, ds.cursorCol, 0, 0, 0, 0);
  trap.At(9130);
  LocalGotoXY(ds.cursorRow, ds.cursorCol);
  trap.At(9131);
}

}  // namespace door
