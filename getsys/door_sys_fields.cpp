#include <cctype>
#include <string>

#include "getsys/door_sys_table.h"
#include "jmblin/door_state.h"

namespace door::doorsys {

void ReadSpeed(const std::string& line) {
  ds.doorSysSpeed = line;
  ds.connectSpeed = line;
}

void ReadLastCallDate(const std::string& line) {
  if (line.size() < 8) {
    ds.lastCallDate = line;
    return;
  }
  ds.lastCallDate = line.substr(0, 2) + "-" + line.substr(3, 2) + "-" + line.substr(line.size() - 2);
}

void ReadTimeLeft(const std::string& line) { ds.timeLeftAtStart = NumericValue16(line); }

std::string WriteTimeLeft() { return std::to_string(ds.timeLeft); }

void ReadGraphicsMode(const std::string& line) {
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ds.graphicsMode = upper;
  ds.colorMode = upper == "GR" || upper == "RIP" ? int16_t{-1} : int16_t{0};
}

std::string WriteConference() {
  const size_t first = ds.conference.find_first_not_of(' ');
  return first == std::string::npos ? std::string{} : ds.conference.substr(first);
}

void ReadLoginTime(const std::string& line) {
  ds.loginTime = line;
  SetLoginMinuteFromTime();
}

}  // namespace door::doorsys
