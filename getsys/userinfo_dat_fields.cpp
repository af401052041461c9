/*
 * Converts the USERINFO.DAT lines that need more than a plain copy to and from the shared state
 * ds.
 */
#include <string>

#include "base/door_state.h"
#include "getsys/userinfo_dat_table.h"
#include "support/text.h"

namespace door::userinfo {

void ReadConnectSpeed(const std::string& line) {
  ds.connectSpeed = line;
  ds.dropFileSpeed.clear();
}

void ReadLogonTime(const std::string& line) {
  ds.logonTimeText = line;
  // A line shorter than five characters, even an empty one, is accepted and gives what it has;
  // loginTime is set before the minute is derived from it.
  ds.loginTime = BlanksTrimmed(line.substr(0, 5));
  SetLoginMinuteFromTime();
}

void ReadTimeLeft(const std::string& line) { ds.timeLeftAtStart = NumericValue16(line); }

std::string WriteTimeLeft() { return std::to_string(ds.timeLeft); }

std::string WriteLogOffFlag() { return ds.logOffRequested ? "Y" : ds.userInfoLogOffFlag; }

std::string WriteLastScanDate() { return BlanksTrimmed(ds.lastScanDate); }

}  // namespace door::userinfo
