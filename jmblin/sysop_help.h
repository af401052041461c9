// The sysop's key help on local rows 24 and 25.
#pragma once

namespace door {

// Toggles rows 24 and 25 between the key help and the status line. The help
// is drawn only while the mirror is on and the status line is not switched
// off; helpShown toggles either way.
void SysopHelp();

}  // namespace door
