// The system log as the tests see it: every line the door sends there is
// kept in memory, so no test needs a log daemon or leaves lines in the
// machine's journal.
#pragma once

#include <string>
#include <vector>

namespace door::test {

struct SystemLogEntry {
  std::string ident;
  std::string line;
};

// Sends the door's system-log lines to the list below, emptied.
void CaptureSystemLog();
// The lines sent since CaptureSystemLog, oldest first.
const std::vector<SystemLogEntry>& SystemLogLines();

}  // namespace door::test
