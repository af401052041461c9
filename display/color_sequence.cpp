#include <array>

#include "base/door_state.h"
#include "display/color_print.h"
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

}  // namespace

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

std::string ColorSequence(int16_t fg, int16_t bg) {
  ColorParts parts = SetColor(fg, bg);
  return parts.fore + parts.back;
}

}  // namespace door
