// The PC's character set (code page 437) as Unicode, for drawing the screen
// model on a Unicode terminal.
#pragma once

#include <cstdint>

namespace door {

// The glyph a PC screen shows for the character: the control range shows
// its symbols (smileys, card suits, arrows), 0 and 255 show as blanks.
char32_t Cp437ToUnicode(uint8_t ch);

// A plain ASCII stand-in for terminals that cannot show Unicode: box lines
// become - = | +, blocks and shades #, other non-ASCII glyphs '?'.
char Cp437ToAscii(uint8_t ch);

// The PC character (127-255) that shows a non-ASCII Unicode character, -1
// when the code page has none (the symbols of the control range are not
// looked for: they would be control characters). ASCII is itself.
int UnicodeToCp437(char32_t glyph);

}  // namespace door
