// Screen primitives: clear screen, blank a field, ANSI music.
#pragma once

#include <cstdint>
#include <string_view>

namespace door {

// Clears both screens in background bg and homes the cursor; bg is
// normalised in the caller's variable; the status line is redrawn.
void ClearScreen(int16_t& bg);
void ClearScreen(int bg);

// Blanks width cells ending at endCol on row; width is clamped to endCol in
// the caller's variable; the cursor is left at the field's first column.
void BlankField(int16_t row, int16_t endCol, int16_t& width);

// Sends ESC [M text and character 14 to the caller.
void SendMusic(std::string_view text);

}  // namespace door
