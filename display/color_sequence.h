// The colour sequence: the SGR sequence that sets a PC foreground and
// background colour on an ANSI terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// The two halves of one 10-character SGR colour sequence: ESC "[b;3f;" and
// "4bm". With colorMode 0 always bright white on black.
struct ColorParts {
  std::string fore;
  std::string back;
};
ColorParts SetColor(int16_t fg, int16_t bg);
// fore + back of SetColor.
std::string ColorSequence(int16_t fg, int16_t bg);
// The same sequence, from a table made when the program is built.
std::string_view ColorSequenceView(int16_t fg, int16_t bg);

}  // namespace door
