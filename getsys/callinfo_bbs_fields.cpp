/*
 * Turns the CALLINFO.BBS lines that need more than a plain copy into door state, and two of them
 * back into text. Each reader takes one line and leaves its result in the shared state. The
 * readers run in line order, so a later one can replace the speed an earlier one set.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "getsys/callinfo_bbs_table.h"
#include "base/door_state.h"
#include "support/text.h"

namespace door::callinfo {

namespace {

struct SpeedCode {
  std::string_view code;
  std::string_view speed;
};

// Line 2's codes, read one way and written the other.
constexpr SpeedCode kSpeedCodes[] = {
    {"0", "2400"}, {"1", "300"}, {"2", "1200"}, {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"},
};

void MakeLocal() {
  ds.connectSpeed = "LOCAL";
  ds.localMode = 1;
}

}  // namespace

void ReadSpeedCode(const std::string& line) {
  ds.connectSpeed = line;
  // The raw line stays when no code matches, so "38400" passes through as it is, and a line that
  // already says "LOCAL" also makes the call local.
  for (const SpeedCode& entry : kSpeedCodes)
    if (line == entry.code) ds.connectSpeed = entry.speed;
  ds.dropFileSpeed = ds.connectSpeed;
  if (ds.connectSpeed == "LOCAL") MakeLocal();
}

// After code "3" and a later MakeLocal the speed is "LOCAL", so "5" goes back while dropFileSpeed
// still holds "9600".
std::string WriteSpeedCode() {
  for (const SpeedCode& entry : kSpeedCodes)
    if (ds.connectSpeed == entry.speed) return std::string(entry.code);
  return ds.connectSpeed;
}

void ReadTimeLeft(const std::string& line) { ds.timeLeftAtStart = NumericValue16(line); }

std::string WriteTimeLeft() { return std::to_string(ds.timeLeft); }

void ReadGraphicsMode(const std::string& line) {
  ds.graphicsMode = line;
  ds.colorMode = line == "COLOR" ? int16_t{-1} : int16_t{0};
}

void ReadLogonTime(const std::string& line) {
  ds.logonTimeText = line;
  // A line of " 9:05:00" is cut to " 9:05" and kept as "9:05".
  std::string time = line.substr(0, 5);
  time.erase(std::remove(time.begin(), time.end(), ' '), time.end());
  ds.loginTime = time;
  SetLoginMinuteFromTime();
}

void ReadDate(const std::string& line) {
  ds.callInfoDateText = line;
  std::string date = line.substr(0, 8);
  std::replace(date.begin(), date.end(), '/', '-');
  ds.lastCallDate = date;
}

void ReadLine28(const std::string& line) {
  ds.callInfoLine28 = line;
  if (UpperCased(line) == "LOCAL") MakeLocal();
}

void ReadPortName(const std::string& line) {
  ds.comPortName = line;
  SetPortFromName(line);
}

void ReadModemType(const std::string& line) {
  ds.modemType = line;
  if (line.find("MNP") != std::string::npos) ds.errorCorrected = -1;
}

void ReadNode(const std::string& line) {
  const int16_t node = NumericValue16(line);
  ds.nodeNumber = node < 1 ? int16_t{1} : node;
}

void BeforeLines() { ds.nodeNumber = 1; }

void AfterLines() { ds.screenDisplay = -1; }

}  // namespace door::callinfo
