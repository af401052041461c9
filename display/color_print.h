// Colour printing with inline colour codes, to the caller and the local screen.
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

// Prints text at (row, col) (0 keeps the tracked position) in fg on bg, on
// the caller's terminal and the local screen, and moves the tracked cursor.
// text is read-write: the case conversion is stored back into it.
void ColorPrint(std::string& text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
                int16_t row, int16_t col, int16_t newline, int16_t centre, int16_t caseMode,
                int16_t codes);
// The same for a text the caller does not need back.
void ColorPrint(std::string_view text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
                int16_t row, int16_t col, int16_t newline, int16_t centre, int16_t caseMode,
                int16_t codes);

enum class LetterCase : int16_t { Lower = -1, Keep = 0, Upper = 1 };

// ColorPrint's settings by name, for designated initialisers:
//   ColorPrint(text, {.fg = 14, .row = 9, .col = 30, .spans = true});
// Whatever is not named is off: white on black at the tracked position.
struct PrintOptions {
  int16_t fg = 15;
  int16_t bg = 0;
  bool blink = false;
  bool beep = false;  // the caller's terminal rings after the text
  int16_t row = 0;    // 0 keeps the tracked row
  int16_t col = 0;    // 0 keeps the tracked column
  bool newline = false;
  bool centre = false;  // centred on the 80 columns
  LetterCase letterCase = LetterCase::Keep;
  bool spans = false;  // the inline colour codes mark coloured spans
};
void ColorPrint(std::string& text, const PrintOptions& options);
void ColorPrint(std::string_view text, const PrintOptions& options);

// count line breaks on both screens, keeping the tracked row within 1-23.
// Locally the break scrolls only rows 1-23; count < 1 does nothing at all.
void NewLines(int16_t count);

// The plain form of a text with inline colour codes (what callers without
// colour see, and what every length is measured on), as ColorPrint makes it
// with codes on and the one-shot raw echo not set.
std::string PlainForm(std::string_view text);

}  // namespace door
