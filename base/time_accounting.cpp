#include "base/time_accounting.h"

#include <algorithm>
#include <cstdint>

#include "base/door_state.h"
#include "kivo/timing.h"
#include "support/clock.h"

namespace door {

namespace {

constexpr int kMinutesPerDay = 1440;

int16_t Saturate16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

}  // namespace

void StartTimeAccounting() {
  const DateTime now = TheClock().Now();
  ds.doorStartMinute = static_cast<int16_t>(now.hour * 60 + now.minute);
  ds.doorStartSteadyMs = SteadyMsAtMinuteStart();
}

// The minutes in the door are whole minutes of the steady clock, counted from
// where the wall clock's minute of the door start began: a clock set back or
// forward during the call (daylight saving, NTP) moves no minute boundary,
// and a call across midnight reads as it always has (started 23:58, at 00:03
// nowMinute is 1443).
void TimeAccounting() {
  const int64_t inDoor = SteadyMinutesSince(ds.doorStartSteadyMs);
  const int64_t nowMinute = ds.doorStartMinute + inDoor;
  ds.nowMinute = Saturate16(nowMinute);
  ds.minutesInDoor = Saturate16(inDoor);
  int64_t used = nowMinute - ds.loginMinute;
  if (used < 0) used += kMinutesPerDay;
  ds.minutesUsed = Saturate16(used);
  const int64_t left = int64_t{ds.timeLeftAtStart} - ds.timeAdjust - inDoor;
  ds.timeLeft = left < 1 ? int16_t{0} : Saturate16(left);
}

int16_t MinutesLeft() {
  TimeAccounting();
  return ds.timeLeft;
}

}  // namespace door
