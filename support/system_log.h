// The system log (syslog, facility user): the door's last place for a line
// the error file cannot take, so a node that can write nothing still leaves
// a trace where the sysop looks (journalctl).
#pragma once

#include <string_view>

namespace door {

// Sends one line, priority error, under ident (the program's name there).
void SystemLogLine(std::string_view ident, std::string_view line);

// Where the lines go instead of the system log: the tests' seam, so no test
// needs a running log daemon. nullptr puts the system log back.
using SystemLogSink = void (*)(std::string_view ident, std::string_view line);
void SetSystemLogSink(SystemLogSink sink);

}  // namespace door
