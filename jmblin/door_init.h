// Door start-up.
#pragma once

#include <string>

namespace door {

// The command tail as DOS would pass it (the arguments joined by blanks).
void SetCommandTail(std::string tail);
std::string CommandTail();
// True when the upper-cased command line holds "LOCAL".
bool CommandLineSaysLocal();

// Sets up the call; returns only when the door may go on.
void DoorInit();

}  // namespace door
