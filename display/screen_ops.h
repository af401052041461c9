// Screen primitives: clear screen, blank a field, ANSI music.
#pragma once

#include <cstdint>
#include <string_view>

#include "kivo/output.h"

namespace door {

// Clears both screens in background bg and homes the cursor; bg is
// normalised in the caller's variable; the status line is redrawn. The form
// with a value is the kit's public one (kivo/output.h).
void ClearScreen(int16_t& bg);

// Blanks width cells ending at endCol on row; width is clamped to endCol in
// the caller's variable; the cursor is left at the field's first column.
void BlankField(int16_t row, int16_t endCol, int16_t& width);

// Sends ESC [M text and character 14 to the caller.
void SendMusic(std::string_view text);

}  // namespace door
