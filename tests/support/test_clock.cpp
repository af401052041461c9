/*
 * Simulates time with two counters instead of reading the machine's clock. Wall time is base_ plus
 * offsetMs_, turned into a date through day numbers; steady time grows with elapsedMs_ alone, so
 * moving the wall clock never disturbs it.
 */
#include "support/test_clock.h"

namespace door {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years run from March, so a leap day falls at the end. 1970-01-01 counts as year 1969: era 4,
  // yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Rounds down where / truncates toward zero. One millisecond before midnight (-1) gives day shift
// -1, not 0, so Now() shows 23:59:59.999 of the previous day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

ManualClock::ManualClock(DateTime start) : base_(start) {}

DateTime ManualClock::Now() {
  const int64_t startMs =
      ((static_cast<int64_t>(base_.hour) * 60 + base_.minute) * 60 + base_.second) * 1000 +
      base_.millisecond;
  const int64_t totalMs = startMs + offsetMs_;
  const int64_t dayMs = 86400000;
  const int64_t dayShift = FloorDiv(totalMs, dayMs);
  const int64_t msOfDay = totalMs - dayShift * dayMs;
  DateTime t;
  CivilFromDays(DaysFromCivil(base_.year, base_.month, base_.day) + dayShift, t.year, t.month,
                t.day);
  t.hour = static_cast<int>(msOfDay / 3600000);
  t.minute = static_cast<int>(msOfDay / 60000 % 60);
  t.second = static_cast<int>(msOfDay / 1000 % 60);
  t.millisecond = static_cast<int>(msOfDay % 1000);
  return t;
}

int64_t ManualClock::SteadyMs() { return kSteadyStartMs + elapsedMs_; }

bool ManualClock::WaitReadable(std::span<const int>, int ms) {
  if (ms > 0) AdvanceMs(ms);
  if (onWait) onWait(*this);
  return false;
}

void ManualClock::Set(int hour, int minute, int second) {
  // Folds the offset into base_ before it is cleared below; otherwise days already passed would be
  // lost from the date.
  const DateTime now = Now();
  base_ = now;
  base_.hour = hour;
  base_.minute = minute;
  base_.second = second;
  base_.millisecond = 0;
  offsetMs_ = 0;
}

void ManualClock::SetDate(int year, int month, int day) {
  const DateTime now = Now();
  base_ = now;
  base_.year = year;
  base_.month = month;
  base_.day = day;
  offsetMs_ = 0;
}

void ManualClock::AdvanceMs(int64_t ms) {
  offsetMs_ += ms;
  if (ms > 0) elapsedMs_ += ms;
}

}  // namespace door
