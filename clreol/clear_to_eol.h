// Clear to the end of a line on both screens.
#pragma once

#include <cstdint>

namespace door {

// Nothing happens unless 1 <= row <= 23 and 1 <= col <= 80. A caller
// without ANSI receives nothing; a connected caller's tracked cursor ends at
// (row, col).
void ClearToEol(int16_t row, int16_t col, int16_t bg);

}  // namespace door
