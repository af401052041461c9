#include <array>

#include "base/door_state.h"
#include "display/color_sequence.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// Foreground halves by PC colour number; index 15 doubles as the default.
constexpr std::array<const char*, 16> kForeParts = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
    "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;",
};

// Background halves by PC colour number; index 0 doubles as the default.
constexpr std::array<const char*, 8> kBackParts = {
    "40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m",
};

constexpr size_t kSequenceLength = 10;  // ESC [ b ; 3 f ; 4 b m
using Sequence = std::array<char, kSequenceLength>;

// Every sequence, by background and then foreground number, made from the
// two tables above when the program is built.
constexpr std::array<std::array<Sequence, 16>, 8> kSequences = [] {
  std::array<std::array<Sequence, 16>, 8> table{};
  for (size_t bg = 0; bg < 8; ++bg) {
    for (size_t fg = 0; fg < 16; ++fg) {
      Sequence& seq = table[bg][fg];
      seq[0] = '\x1b';
      for (size_t i = 0; i < 6; ++i) seq[1 + i] = kForeParts[fg][i];
      for (size_t i = 0; i < 3; ++i) seq[7 + i] = kBackParts[bg][i];
    }
  }
  return table;
}();

}  // namespace

std::string_view ColorSequenceView(int16_t fg, int16_t bg) {
  // As SetColor: a number out of range falls to its default, and a caller
  // without colour always gets white on black.
  size_t fore = (fg >= 0 && fg <= 15) ? static_cast<size_t>(fg) : 15;
  size_t back = (bg >= 0 && bg <= 7) ? static_cast<size_t>(bg) : 0;
  if (ds.colorMode == 0) {
    fore = 15;
    back = 0;
  }
  const Sequence& seq = kSequences[back][fore];
  return std::string_view(seq.data(), seq.size());
}

ColorParts SetColor(int16_t fg, int16_t bg) {
  TrapScope trap(loc::kSetColor);
  ColorParts parts;
  trap.At(loc::kSetColorFore);
  parts.fore = std::string(kEsc) + kForeParts[(fg >= 0 && fg <= 15) ? fg : 15];
  trap.At(loc::kSetColorBack);
  parts.back = kBackParts[(bg >= 0 && bg <= 7) ? bg : 0];
  trap.At(loc::kSetColorMono);
  if (ds.colorMode == 0) {
    parts.fore = std::string(kEsc) + kForeParts[15];
    parts.back = kBackParts[0];
  }
  return parts;
}

std::string ColorSequence(int16_t fg, int16_t bg) { return std::string(ColorSequenceView(fg, bg)); }

}  // namespace door
