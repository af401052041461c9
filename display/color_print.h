// Colour printing with inline colour codes, to the caller and the local screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kivo/output.h"

namespace door {

// The positional form, which every other form comes to; it is one step for
// the carrier watch (a hang-up is dealt with once it returns).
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

// The options forms, NewLines and PlainForm are the kit's public ones
// (kivo/output.h).
}  // namespace door
