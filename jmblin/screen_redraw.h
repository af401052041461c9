// Repainting a saved screen on both screens.
#pragma once

#include "scrsave/screen_save.h"

namespace door {

// Clears both screens and repaints rows 1 to 23 of a screen saved by
// ScreenSave: to the caller as runs of equal colour (blink included), and,
// while the mirror is on, locally cell for cell as saved. Rows 24 and 25 of
// the buffer are not used; the status line is redrawn by the clear.
void ScreenRedraw(const SavedScreen& buffer);

}  // namespace door
