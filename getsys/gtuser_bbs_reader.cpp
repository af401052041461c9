#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/gtuser_bbs_parts.h"
#include "support/clock.h"
#include "support/error_numbers.h"
#include "support/failure.h"

namespace door {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

// The file gives the minutes the caller had at login; the minutes since
// then are gone. A login before midnight counts on across it, as the time
// accounting does, so a call that spans midnight is not handed a day.
void ChargeMinutesSinceLogin() {
  const DateTime now = TheClock().Now();
  int minutesSince = now.hour * 60 + now.minute - ds.loginMinute;
  if (minutesSince < 0) minutesSince += kMinutesPerDay;
  const int left = ds.timeLeftAtStart - minutesSince;
  if (left < INT16_MIN) Fail(ErrorNumber::Overflow);
  ds.timeLeftAtStart = static_cast<int16_t>(left);
}

}  // namespace

void ReadGtuserBbs() {
  TrapScope trap(loc::kGtuserBbsReader);
  ds.dropFileType = DropFileType::GtuserBbs;
  CheckDropFile(ds.dropFilePath, loc::kGtuserBbsReader);
  const std::string line = ReadDropLines(ds.dropFilePath, 1).front();

  ds.securityLevel = GtuserSecurityLevel(line.empty() ? '\0' : line.front());
  const std::array<size_t, kGtuserBlanks> blanks = GtuserBlankPositions(line);
  for (const GtuserField& field : kGtuserBbs) field.read(GtuserPart(line, blanks, field.fromBlank));
  // The line ends in the time of the login, hh:mm.
  ds.loginTime = line.size() > 5 ? line.substr(line.size() - 5) : line;
  SetLoginMinuteFromTime();
  ChargeMinutesSinceLogin();
  ds.screenDisplay = -1;
}

}  // namespace door
