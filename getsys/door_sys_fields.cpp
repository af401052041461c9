/*
 * Turns the DOOR.SYS lines that need more than a plain copy into door state, and two fields back
 * into text. The kDoorSys table calls the readers in line order; AfterLines has to come last,
 * because SetPortFromName may replace the connectSpeed that ReadSpeed stored.
 */
#include <string>

#include "base/door_state.h"
#include "getsys/door_sys_table.h"
#include "support/text.h"

namespace door::doorsys {

void ReadSpeed(const std::string& line) {
  ds.doorSysSpeed = line;
  ds.connectSpeed = line;
  ds.dropFileSpeed = line;
}

void ReadLastCallDate(const std::string& line) {
  if (line.size() < 8) {
    ds.lastCallDate = line;
    return;
  }
  // Counting the year from the end makes 03/15/1994 and 03/15/94 both 03-15-94.
  ds.lastCallDate = line.substr(0, 2) + "-" + line.substr(3, 2) + "-" + line.substr(line.size() - 2);
}

void ReadTimeLeft(const std::string& line) { ds.timeLeftAtStart = NumericValue16(line); }

std::string WriteTimeLeft() { return std::to_string(ds.timeLeft); }

void ReadGraphicsMode(const std::string& line) {
  const std::string upper = UpperCased(line);
  ds.graphicsMode = upper;
  ds.colorMode = upper == "GR" || upper == "RIP" ? int16_t{-1} : int16_t{0};
}

std::string WriteConference() {
  return LeadingBlanksRemoved(ds.conference);
}

void ReadLoginTime(const std::string& line) {
  ds.loginTime = line;
  SetLoginMinuteFromTime();
}

void AfterLines() {
  SetPortFromName(ds.comPortName);
  if (ds.loginTime.empty()) SetLoginTimeToNow();
}

}  // namespace door::doorsys
