// Horizontal and vertical lines of box characters that join the lines
// already on the local screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kivo/output.h"

namespace door {

// The positional forms of the kit's DrawLine (kivo/output.h).
// row, col and length are corrected in the caller's variables; direction is
// "H" or "V" in either case; ends 0 none, 1 single, 2 double; style 1 single,
// 2 double. A horizontal line from column 80 has no cells and draws nothing;
// the tracked cursor is always given back where it was.
void DrawLine(int16_t& row, int16_t& col, int16_t& length, std::string_view direction,
              int16_t ends, int16_t style, int16_t fg, int16_t bg);
// The same with values the caller does not need back.
void DrawLineAt(int row, int col, int length, std::string_view direction, int ends, int style,
                int fg, int bg);

}  // namespace door
