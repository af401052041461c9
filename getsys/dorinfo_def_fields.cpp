#include <cstdint>
#include <string>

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

}  // namespace door::dorinfo
