/*
 * Flips ds.screenDisplay and brings the local console's window, colour and cursor into line with
 * it.
 */
#include "jmblin/local_mirror.h"

#include "base/door_state.h"
#include "console/console.h"
#include "display/status_line.h"
#include "support/dos_services.h"

namespace door {

namespace {

void MirrorOn() {
  ds.screenDisplay = -1;
  LocalSetWindow(1, 25);
  const auto statusColours = static_cast<uint8_t>(PackAttribute(0, 7));
  for (int row = 24; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) LocalPutCell(row, col, ' ', statusColours);
  LocalColor(7, 0);
  // Back to the caller's 23 rows, which keeps the status rows out of the text window.
  LocalSetWindow(1, 23);
  LocalGotoXY(1, 1);
  LocalShowCursor(true);
  StatusLine();
}

void MirrorOff() {
  ds.screenDisplay = 0;
  // The window is still 25 rows on return; MirrorOn sets 23 again.
  LocalSetWindow(1, 25);
  LocalColor(7, 0);
  LocalGotoXY(1, 1);
  LocalShowCursor(false);
  LocalClearScreen();
}

}  // namespace

// The drop-file toggle rule: -1 is on, anything else off.
void ToggleLocalMirror() {
  if (ds.screenDisplay == -1)
    MirrorOff();
  else
    MirrorOn();
}

}  // namespace door
