// Door start-up.
#pragma once

#include <string>

namespace door {

// The command tail as DOS would pass it (the arguments joined by blanks).
void SetCommandTail(std::string tail);
std::string CommandTail();
// True when the upper-cased command tail holds "LOCAL" (anywhere, a path
// such as C:\LOCAL\KIVO.CFG included). Read from the tail itself, so it
// answers the same before start-up has read the command line.
bool CommandLineSaysLocal();

// Sets up the call; returns only when the door may go on. Every failure
// ends the program: through DoorExit (DOS below 3, no FOSSIL driver), the
// error trap (configuration file missing or short, drop file unreadable),
// or directly with exit code 0 (no configuration path, no known drop file).
void DoorInit();

}  // namespace door
