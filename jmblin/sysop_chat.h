// The sysop's chat with the caller (F10).
#pragma once

namespace door {

// Runs a chat inside the interrupted input wait: both screens cleared, one
// line after another typed by either side, until the sysop presses ESC. The
// chat's whole minutes are given back, the mirror is on for its length, and
// afterwards the caller presses ENTER and gets the old screen and the
// half-typed line back. The time, inactivity and carrier watch go on in it
// and may end the door.
void SysopChat();

}  // namespace door
