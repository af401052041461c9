// Time accounting and the sysop's status rows 24 and 25.
#pragma once

namespace door {

// Recomputes nowMinute, minutesInDoor, minutesUsed and timeLeft.
void TimeAccounting();
// Time accounting, then the two status rows (when the mirror is on).
void StatusLine();

}  // namespace door
