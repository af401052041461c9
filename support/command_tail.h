// The command tail as DOS would pass it: the program's arguments joined by
// blanks. Start-up reads its options from it; the shutdown asks it whether
// the run is a local one.
#pragma once

#include <string>

namespace door {

void SetCommandTail(std::string tail);
std::string CommandTail();
// The tail upper-cased (a-z only), leading blanks removed.
std::string UpperCommandLine();
// True when the upper-cased command tail holds "LOCAL" (anywhere, a path
// such as C:\LOCAL\KIVO.CFG included). Read from the tail itself, so it
// answers the same before start-up has read the command line.
bool CommandLineSaysLocal();

}  // namespace door
