// The key help: the sysop's keys and the three flags, local only.
#include "jmblin/sysop_help.h"

#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "display/fan_out.h"
#include "display/status_line.h"
#include "base/drop_file_type.h"
#include "support/dos_services.h"

namespace door {

namespace {

constexpr int kTopRow = 24;
constexpr int kBottomRow = 25;

// The arrows of the PC character set.
constexpr char kUpArrow = 24, kDownArrow = 25, kRightArrow = 26, kLeftArrow = 27;

// The PCBOARD.SYS family has the Alt keys, so its arrow legend is short.
std::string KeyLegend(bool pcboardFamily) {
  if (pcboardFamily) {
    return std::string("ALT-N = NEXT   ALT-X = DOS    ") + kUpArrow + " = Time+   " + kDownArrow +
           " = Time-   " + kRightArrow + " = Level+   " + kLeftArrow + " = Level-";
  }
  return std::string(" ") + kUpArrow + " = Add Time     " + kDownArrow + " = Subtract Time     " +
         kRightArrow + " = Add Level     " + kLeftArrow + " = Subtract Level ";
}

// Only -1 counts as on, the same rule Toggled in sysop_keys.cpp follows, so a flag holding 1 shows
// N.
const char* YesNo(int16_t flag) { return flag == -1 ? "Y" : "N"; }

void DrawHelp() {
  const auto text = static_cast<uint8_t>(PackAttribute(0, 7));
  LocalSetWindow(1, kBottomRow);
  LocalShowCursor(false);
  // Both rows are blanked over the full 80 columns first, so nothing of the status line shows past
  // the end of a shorter help text.
  for (int row = kTopRow; row <= kBottomRow; ++row) PutStatusText(row, 1, std::string(80, ' '), text);

  const int col = PutStatusNode();
  PutStatusText(kTopRow, col, KeyLegend(IsPcboardFamily(ds.dropFileType)), text);
  PutStatusText(kBottomRow, 1,
                "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat",
                text);
  // The flags go over the legend just written, so they must come after it. Columns 12, 24 and 47
  // are the blanks inside its brackets: "  F3=Print[" fills columns 1 to 11. Rewording the legend
  // means recounting them.
  PutStatusText(kBottomRow, 12, YesNo(ds.printerOn), text);
  PutStatusText(kBottomRow, 24, YesNo(ds.pageBell), text);
  PutStatusText(kBottomRow, 47, YesNo(ds.callerAlarm), text);

  // Gives the window and cursor back to the interrupted input, which goes on at the door's own
  // cursor position.
  LocalSetWindow(1, 23);
  LocalColor(15, 0);
  LocalGotoXY(ds.cursorRow, ds.cursorCol);
  LocalShowCursor(true);
}

}  // namespace

void SysopHelp() {
  if (ds.helpShown == 0) {
    // ToggleAndShowHelp zeroes helpShown before calling, so that its call lands here and redraws
    // the changed flag.
    ds.helpShown = 1;
    if (MirrorGetsCopy() && ds.statusLineOff == 0) DrawHelp();
    return;
  }
  ds.helpShown = 0;
  if (MirrorGetsCopy()) StatusLine();
}

}  // namespace door
