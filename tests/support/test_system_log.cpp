/*
 * Copies each logged ident and line into one list shared by all tests; nothing reaches it until
 * CaptureSystemLog has installed Keep as the sink.
 */
#include "support/test_system_log.h"

#include <string_view>

#include "support/system_log.h"

namespace door::test {

namespace {

std::vector<SystemLogEntry> captured;

void Keep(std::string_view ident, std::string_view line) {
  captured.push_back({std::string(ident), std::string(line)});
}

}  // namespace

void CaptureSystemLog() {
  captured.clear();
  SetSystemLogSink(Keep);
}

const std::vector<SystemLogEntry>& SystemLogLines() { return captured; }

}  // namespace door::test
