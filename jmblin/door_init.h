// Door start-up.
#pragma once

namespace door {

// Sets up the call; returns only when the door may go on. Every failure
// ends the program: through DoorExit (DOS below 3, no FOSSIL driver), the
// error trap (configuration file missing or short, drop file unreadable),
// or directly with exit code 0 (no configuration path, no known drop file).
void DoorInit();

}  // namespace door
