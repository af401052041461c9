/*
 * Moves the TRIBBS.SYS lines that need more than a plain copy into the shared state ds and back.
 * Lines arrive with their blanks, so trimming happens here where it is wanted. ReadConnectSpeed
 * must run before ReadLockedSpeed, which may copy its result.
 */
#include <string>

#include "base/door_state.h"
#include "getsys/tribbs_sys_table.h"
#include "support/text.h"

namespace door::tribbs {

namespace {

constexpr const char* kLocal = "LOCAL";
constexpr const char* kLocalSpeed = "0";

}  // namespace

void ReadUserName(const std::string& line) {
  ds.userName = line;
  const size_t blank = line.find(' ');
  // Without a blank firstName keeps its earlier value; a leading blank makes it empty.
  if (blank != std::string::npos) ds.firstName = line.substr(0, blank);
}

void ReadExpertMode(const std::string& line) { ds.expertMode = BlanksTrimmed(line); }

void ReadTimeLeft(const std::string& line) { ds.timeLeftAtStart = NumericValue16(line); }

std::string WriteTimeLeft() { return std::to_string(ds.timeLeft); }

void ReadConnectSpeed(const std::string& line) {
  // The match is exact: a 0 followed by a blank is stored as it stands, not as LOCAL.
  ds.connectSpeed = line == kLocalSpeed ? kLocal : line;
}

std::string WriteConnectSpeed() {
  return ds.connectSpeed == kLocal ? kLocalSpeed : ds.connectSpeed;
}

void ReadLockedSpeed(const std::string& line) {
  // With a connect speed of 19200, a 0 here becomes 19200 and is also written back as 19200.
  ds.lockedSpeed = line == kLocalSpeed ? ds.connectSpeed : line;
}

std::string WriteLockedSpeed() {
  return ds.lockedSpeed == kLocal ? kLocalSpeed : ds.lockedSpeed;
}

void ReadSysopName(const std::string& line) {
  ds.sysopName = BlanksTrimmed(line);
  const size_t blank = ds.sysopName.find(' ');
  if (blank == std::string::npos) return;
  // The outer blanks are already gone, so the first name cannot be empty; Mary Ann Lee splits into
  // Mary and Ann Lee.
  ds.sysopFirstName = ds.sysopName.substr(0, blank);
  ds.sysopLastName = ds.sysopName.substr(blank + 1);
}

void AfterLines() {
  ds.screenDisplay = -1;
  SetLoginTimeToNow();
  ds.timesOn = 1;
  ds.lastCallDate = "01-01-80";
}

}  // namespace door::tribbs
