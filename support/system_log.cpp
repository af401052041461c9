#include "support/system_log.h"

#include <syslog.h>

#include <string>

namespace door {

namespace {

SystemLogSink sink = nullptr;

// openlog keeps the pointer it is given: the name lives here.
std::string identKept;

void ToSyslog(std::string_view ident, std::string_view line) {
  identKept.assign(ident);
  openlog(identKept.c_str(), LOG_PID, LOG_USER);
  const std::string text(line);
  syslog(LOG_ERR, "%s", text.c_str());
  closelog();
}

}  // namespace

void SystemLogLine(std::string_view ident, std::string_view line) {
  if (sink != nullptr) {
    sink(ident, line);
    return;
  }
  ToSyslog(ident, line);
}

void SetSystemLogSink(SystemLogSink replacement) { sink = replacement; }

}  // namespace door
