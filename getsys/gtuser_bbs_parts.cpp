/*
 * Cuts the single GTUSER.BBS line at its blanks and stores the parts in the door state.
 * GtuserBlankPositions finds the cuts, GtuserPart takes the text between two neighbours, and the
 * gtuser readers store it. Table order matters: ReadLastName needs firstName, and
 * ReadMinutesAllowed needs the minutes left.
 */
#include "getsys/gtuser_bbs_parts.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "support/error_numbers.h"
#include "support/failure.h"
#include "support/text.h"

namespace door {

namespace {

size_t BlankFrom(std::string_view line, size_t start) {
  const size_t at = line.find(' ', start);
  if (at == std::string_view::npos) Fail(ErrorNumber::IllegalFunctionCall);
  return at;
}

}  // namespace

std::array<size_t, kGtuserBlanks> GtuserBlankPositions(std::string_view line) {
  std::array<size_t, kGtuserBlanks> p{};
  p[0] = BlankFrom(line, 0);
  // With p6 at 40 the search for p7 starts at 42, so a blank at 41 is passed over.
  for (size_t i = 1; i < kGtuserBlanks; ++i) p[i] = BlankFrom(line, p[i - 1] + (i == 6 ? 2 : 1));
  return p;
}

std::string GtuserPart(std::string_view line, const std::array<size_t, kGtuserBlanks>& blanks,
                       int16_t from) {
  // The entry after blank `from` is read as the end, so `from` must be 1 to 8.
  const size_t a = blanks[static_cast<size_t>(from) - 1];
  const size_t b = blanks[static_cast<size_t>(from)];
  return BlanksTrimmed(line.substr(a, b - a));
}

int32_t GtuserSecurityLevel(char code) {
  const int32_t c = static_cast<unsigned char>(code);
  // '0' is 48, so 110 - 48 gives 62; 'A' (65) gives 52 and 'a' (97) gives 26.
  if (code >= '0' && code <= '9') return 110 - c;
  if (code >= 'A' && code <= 'Z') return 117 - c;
  if (code >= 'a' && code <= 'z') return 123 - c;
  return 63;
}

namespace gtuser {

void ReadFirstName(const std::string& part) { ds.firstName = part; }

void ReadLastName(const std::string& part) {
  ds.lastName = part == ";" ? " " : part;
  ds.userName = ds.firstName + " " + ds.lastName;
}

void Unused(const std::string&) {}

void ReadSpeeds(const std::string& part) {
  const size_t comma = part.find(',');
  if (comma == std::string::npos) {
    ds.connectSpeed = part;
  } else {
    // A part lies between two blanks, so neither side holds one.
    ds.lockedSpeed = part.substr(0, comma);
    ds.connectSpeed = part.substr(comma + 1);
  }
  // Tested last so that it overrides the split: "38400,LOCAL" keeps 38400 as lockedSpeed.
  if (part.find("LOCAL") != std::string::npos) {
    ds.connectSpeed = "LOCAL";
    ds.localMode = 1;
  }
}

void ReadTerminal(const std::string& part) {
  if (part == "ANSI") ds.colorMode = -1;
}

void ReadMinutesLeft(const std::string& part) { ds.timeLeftAtStart = NumericValue16(part); }

void ReadMinutesAllowed(const std::string& part) {
  const int16_t allowed = NumericValue16(part);
  // 60 left and 45 allowed give 45.
  if (allowed < ds.timeLeftAtStart) ds.timeLeftAtStart = allowed;
}

}  // namespace gtuser

}  // namespace door
