// Switching the local mirror of the caller's screen off and on (F9).
#pragma once

namespace door {

// Off: the local screen is cleared and none of the door's output shows
// there. On: the status rows come back; rows 1 to 23 stay blank until new
// output arrives.
void ToggleLocalMirror();

}  // namespace door
