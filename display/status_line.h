// Time accounting and the sysop's status rows 24 and 25.
#pragma once

#include <cstdint>
#include <string_view>

#include "kivo/timing.h"

namespace door {

// The door's start for the time accounting: doorStartMinute, the minute of
// the day now, and the steady clock's reading when that minute began.
void StartTimeAccounting();
// Recomputes nowMinute, minutesInDoor, minutesUsed and timeLeft from the
// minutes the steady clock has counted since the door start. Results beyond
// 16 bits are held at the 16-bit limits; timeLeft is never below 0.
void TimeAccounting();
// StatusLine (kivo/timing.h): time accounting, then the two status rows
// (when the mirror is on and the status line is not switched off). Every
// text is clipped at column 80. Minutes used and left occupy columns 70-73
// at most: values above 9999 read 9999 and values below -999 read -999.

// The pieces the key help (which shares rows 24 and 25) draws with: text on
// a status row from col on, clipped at column 80, returning the column after
// it; the node number in its own colours at row 24, column 1, returning the
// column after it.
int PutStatusText(int row, int col, std::string_view text, uint8_t attr);
int PutStatusNode();

}  // namespace door
