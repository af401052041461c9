// Talking to the caller: colour printing with inline colour codes, line
// breaks, clearing, box lines. Everything here goes to both screens at once:
// the caller's terminal over the link and the sysop's local screen, and keeps
// the tracked cursor (ds.cursorRow, ds.cursorCol) where the caller's is.
//
// The caller's screen is 80 columns by 23 rows, positions 1-based; rows 24
// and 25 of the local screen belong to the sysop's status line. A caller
// without ANSI never receives an escape sequence from these routines (only
// the start-up's cursor-position probe, ESC[6n, which finds that out): text
// goes out plain.
//
// Every routine here is one step for the carrier watch: a hang-up met while
// it sends is dealt with when it returns (the call ends there, its drop file
// written back), never in the middle of its output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// The PC text palette. Foregrounds 0-15, backgrounds 0-7 (kBlack to
// kLightGray); a value outside gives white on black.
struct Color {
  enum Value : int16_t {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGray = 7,
    kDarkGray = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kWhite = 15,
  };
};

enum class LetterCase : int16_t { Lower = -1, Keep = 0, Upper = 1 };

// ColorPrint's settings by name, for designated initialisers:
//   ColorPrint("Hello", {.fg = Color::kYellow, .row = 9, .col = 30});
// Whatever is not named is off: white on black at the tracked position.
struct PrintOptions {
  int16_t fg = 15;
  int16_t bg = 0;
  bool blink = false;
  bool beep = false;  // the caller's terminal rings after the text
  int16_t row = 0;    // 0 keeps the tracked row; clamped to 1-23
  int16_t col = 0;    // 0 keeps the tracked column; clamped to 1-80
  bool newline = false;
  bool centre = false;  // centred on the 80 columns
  LetterCase letterCase = LetterCase::Keep;
  bool spans = false;  // the inline colour codes mark coloured spans
};

// Prints text at the position and in the colours of options, then moves the
// tracked cursor past it (at most column 80).
//
// With .spans on, the text may carry inline colour codes: a span between two
// equal code characters takes that bright colour, and a prefix changes it:
//   ~ light blue   ` light green   @ light cyan   ^ light red
//   | light magenta   { yellow   } white
//   *  before the code: the dark colour (8 less)   %  before it: blinking
// "^[Q]^ to Quit" shows [Q] in light red; "(%}ENTER})" a blinking white
// ENTER. A code character without a partner is printed as it is. Lengths and
// centring count the text without its codes (PlainForm).
//
// The std::string& form stores the letter-case change back into text.
void ColorPrint(std::string& text, const PrintOptions& options);
void ColorPrint(std::string_view text, const PrintOptions& options);

// count line breaks on both screens; the tracked row stays within 1-23 (the
// caller's screen scrolls at the bottom) and the column becomes 1. A count
// below 1 does nothing at all.
void NewLines(int16_t count);

// The text as callers without colour see it: the inline colour codes taken
// out, as ColorPrint with .spans on takes them out.
std::string PlainForm(std::string_view text);

// Clears both screens in background bg and homes the tracked cursor (1, 1);
// a caller without ANSI receives a form feed. The status line is redrawn.
void ClearScreen(int bg = Color::kBlack);

// Clears from (row, col) to the end of that line on both screens, in
// background bg. Nothing happens unless 1 <= row <= 23 and 1 <= col <= 80;
// a caller without ANSI receives nothing.
void ClearToEol(int16_t row, int16_t col, int16_t bg);

enum class LineDirection : int16_t { kHorizontal, kVertical };
// What a line's ends join: nothing, single or double lines crossing them.
enum class LineEnds : int16_t { kNone = 0, kSingle = 1, kDouble = 2 };
enum class LineStyle : int16_t { kSingle = 1, kDouble = 2 };

// A box line by name:
//   DrawLine({.row = 7, .col = 27, .length = 28, .style = LineStyle::kDouble,
//             .fg = Color::kYellow});
struct LineOptions {
  int16_t row = 1;
  int16_t col = 1;
  int16_t length = 1;  // cells; clamped to the screen
  LineDirection direction = LineDirection::kHorizontal;
  LineEnds ends = LineEnds::kNone;
  LineStyle style = LineStyle::kSingle;
  int16_t fg = 15;
  int16_t bg = 0;
};

// Draws a horizontal or vertical line of box characters from (row, col) in
// the PC character set; where it meets a line already on the screen the
// crossing character joins them. The tracked cursor is given back where it
// was. A horizontal line from column 80 draws nothing.
void DrawLine(const LineOptions& line);

}  // namespace door
