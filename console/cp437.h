// The PC's character set (code page 437) as Unicode: one table, used to draw
// the screen model on a Unicode terminal, to read the sysop's keys, and to
// speak to callers whose terminal expects UTF-8.
#pragma once

#include <cstdint>

namespace door {

// The glyph a PC screen shows for the character: the control range shows
// its symbols (smileys, card suits, arrows), 0 and 255 show as blanks.
char32_t Cp437ToUnicode(uint8_t ch);

// The character a byte of text stands for: below 128 the byte itself
// (controls stay controls), above it the table (255 is the no-break space).
char32_t Cp437TextToUnicode(uint8_t ch);

// A plain ASCII stand-in for terminals that cannot show Unicode: box lines
// become - = | +, blocks and shades #, other non-ASCII glyphs '?'.
char Cp437ToAscii(uint8_t ch);

// The PC character (127-255) that shows a non-ASCII Unicode character, -1
// when the code page has none (the symbols of the control range are not
// looked for: they would be control characters). ASCII is itself.
int UnicodeToCp437(char32_t glyph);

}  // namespace door
