#include <cstdint>
#include <string>
#include <string_view>

#include "getsys/dorinfo_def_table.h"
#include "base/door_state.h"
#include "support/text.h"

namespace door::dorinfo {

namespace {

// The BBS writes these numbers as BASIC prints them: a blank where the sign
// of a negative number would stand.
std::string SignSpaced(int64_t value) {
  return (value < 0 ? "" : " ") + std::to_string(value);
}

// The 8th of the last 12 characters of the path; a name without a digit
// there, or a path too short to have that character, is node 1.
int16_t NodeFromName(std::string_view path) {
  const size_t from = path.size() > 12 ? path.size() - 12 : 0;
  const size_t at = from + 7;
  const int16_t node = at < path.size() ? NumericValue16(path.substr(at, 1)) : int16_t{0};
  return node < 1 ? int16_t{1} : node;
}

}  // namespace

std::string WritePort() { return ds.localMode != 0 ? "COM0" : ds.comPortName; }

void ReadBaudLine(const std::string& line) {
  ds.dorinfoBaudLine = line;
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return;
  ds.connectSpeed = line.substr(0, blank);
  ds.dropFileSpeed = ds.connectSpeed;
}

void ReadGraphics(const std::string& line) {
  ds.graphicsMode = line;
  ds.colorMode = LeadingBlanksRemoved(line) == "0" ? int16_t{0} : int16_t{-1};
}

std::string WriteSecurityLevel() { return SignSpaced(ds.securityLevel); }

void ReadTimeLeft(const std::string& line) { ds.timeLeftAtStart = NumericValue16(line); }

std::string WriteTimeLeft() { return SignSpaced(ds.timeLeft); }

void AfterLines() {
  SetPortFromName(ds.comPortName);
  if (ds.comPort != 0) ds.localMode = 0;
  ds.userName = ds.firstName + " " + ds.lastName;
  ds.nodeNumber = NodeFromName(ds.dropFilePath);
  ds.screenDisplay = -1;
  ds.lockedSpeed = ds.connectSpeed;
  SetLoginTimeToNow();
  ds.timesOn = 1;
  ds.lastCallDate = "01-01-80";
}

}  // namespace door::dorinfo
