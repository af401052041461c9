// Door start-up.
#pragma once

namespace door {

// Sets up the call; returns only when the door may go on. Every failure
// ends the program: through DoorExit (DOS below 3, no FOSSIL driver), the
// error trap (configuration file missing or short, drop file unreadable),
// or directly with exit code 0 (no configuration path, no known drop file).
void DoorInit();

// Sets up the node's console endpoint where start-up found it due (a door
// without a local view), once; nothing otherwise. Terminal detection calls
// it as soon as its first probe is sent, and the call after detection in
// any case.
void OpenNodeConsoleWhenDue();

}  // namespace door
