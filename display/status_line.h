// Time accounting and the sysop's status rows 24 and 25.
#pragma once

namespace door {

// Recomputes nowMinute, minutesInDoor, minutesUsed and timeLeft from the
// clock. Results beyond 16 bits are held at the 16-bit limits; timeLeft is
// never below 0.
void TimeAccounting();
// Time accounting, then the two status rows (when the mirror is on and the
// status line is not switched off). Every text is clipped at column 80.
// Minutes used and left occupy columns 70-73 at most: values above 9999 read
// 9999 and values below -999 read -999.
void StatusLine();

}  // namespace door
