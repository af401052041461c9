#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "getsys/drop_files.h"
#include "support/failure.h"

namespace door {

namespace {


bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The rounded value of a text, exactly; nullopt when it lies beyond the
// 64-bit range. The digits are rounded from the text itself, not through a
// binary fraction, so "2.5" is exactly a half and goes to 2, while
// "2.5000001" goes to 3.
std::optional<int64_t> RoundedValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The magnitude stops growing once it passes anything a field can hold;
  // the rest of the digits are still consumed.
  constexpr uint64_t kCap = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  bool huge = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (huge) continue;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (magnitude > (kCap - digit) / 10)
      huge = true;
    else
      magnitude = magnitude * 10 + digit;
  }

  int firstFraction = 0;        // first digit after the point
  bool restOfFraction = false;  // any nonzero digit after that one
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && IsDigit(text[i])) firstFraction = text[i++] - '0';
    for (; i < text.size() && IsDigit(text[i]); ++i)
      if (text[i] != '0') restOfFraction = true;
  }
  if (huge) return std::nullopt;

  const bool roundUp = firstFraction > 5 ||
                       (firstFraction == 5 && (restOfFraction || magnitude % 2 == 1));
  if (roundUp) ++magnitude;
  if (negative) {
    if (magnitude > kCap) return std::nullopt;
    return magnitude == kCap ? std::numeric_limits<int64_t>::min()
                             : -static_cast<int64_t>(magnitude);
  }
  if (magnitude >= kCap) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

template <class Field>
Field FittedValue(std::string_view text) {
  const std::optional<int64_t> value = RoundedValue(text);
  if (!value || *value < std::numeric_limits<Field>::min() ||
      *value > std::numeric_limits<Field>::max())
    Fail(ErrorNumber::Overflow);
  return static_cast<Field>(*value);
}

}  // namespace

double NumericValue(std::string_view text) {
  const std::optional<int64_t> value = RoundedValue(text);
  if (value) return static_cast<double>(*value);
  size_t i = text.find_first_not_of(' ');
  const bool negative = i != std::string_view::npos && text[i] == '-';
  return negative ? -std::numeric_limits<double>::infinity()
                  : std::numeric_limits<double>::infinity();
}

int16_t NumericValue16(std::string_view text) { return FittedValue<int16_t>(text); }

int32_t NumericValue32(std::string_view text) { return FittedValue<int32_t>(text); }

}  // namespace door
