#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "getsys/drop_files.h"
#include "getsys/pcboard_files.h"

namespace door {

namespace {

// Days before each month of a year without a leap day: the BBS's day
// numbers make no leap-year correction beyond the 365.25-day year.
constexpr std::array<int32_t, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                      181, 212, 243, 273, 304, 334};

// The numeric value of characters from..from+2 of a text (what is there).
int32_t TwoDigits(std::string_view text, size_t from) {
  return from < text.size() ? NumericValue16(text.substr(from, 2)) : 0;
}

}  // namespace

// Worked in 32 bits, where no date a field can give overflows, then cut to
// the 16 bits the record holds.
uint16_t DayNumber(int32_t year, int32_t month, int32_t day) {
  const int32_t monthDays = month >= 1 && month <= 12 ? kDaysBeforeMonth[month - 1] : 0;
  const int32_t number = (year - 1900) * 36525 / 100 + day + monthDays;
  return static_cast<uint16_t>(number);
}

uint16_t DayNumberOfYymmdd(const std::string& yymmdd) {
  if (yymmdd.empty()) return 0;
  return DayNumber(1900 + TwoDigits(yymmdd, 0), TwoDigits(yymmdd, 2), TwoDigits(yymmdd, 4));
}

}  // namespace door
