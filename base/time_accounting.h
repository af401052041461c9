// The time accounting of the call: the minutes in the door, used and left,
// counted on the steady clock from the door's start. The time watch, the
// status line and the node console's listing all read it afresh.
#pragma once

#include <cstdint>

namespace door {

// The door's start for the time accounting: doorStartMinute, the minute of
// the day now, and the steady clock's reading when that minute began.
void StartTimeAccounting();
// Recomputes nowMinute, minutesInDoor, minutesUsed and timeLeft from the
// minutes the steady clock has counted since the door start. Results beyond
// 16 bits are held at the 16-bit limits; timeLeft is never below 0.
void TimeAccounting();

}  // namespace door
