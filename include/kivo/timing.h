// Time: pauses, the clock, the caller's time left and the sysop's status
// line. Every routine takes the time through the framework's one clock, so a
// door's tests can run it on a manual clock (kivo/testing.h).
#pragma once

#include <cstdint>
#include <string>

namespace door {

// Waits about seconds seconds (the local screen is brought up to date
// first). A hang-up during the wait ends the call within a second.
void Delay(int16_t seconds);

// Seconds since midnight.
int32_t SecondsOfDay();
// The clock's time as hh:mm:ss and its date as mm-dd-yyyy.
std::string TimeText();
std::string DateText();

// Minutes the caller has left in this call, counted afresh now (the board's
// time at start-up, less the minutes used, plus what the sysop gave). Never
// below 0. The framework ends the call itself when less than 2 are left.
int16_t MinutesLeft();

// Marks the caller active now: the inactivity limit (DoorIdentity) counts
// from here, and the node console shows the caller idle from here. The kit
// marks every key the caller or the sysop types and the start of every
// GetInput itself; a door calls this when the caller was active in a way the
// kit does not see. It is the one way to set ds.lastActivity, which holds
// seconds of the steady clock: a time of day (SecondsOfDay) stored there is
// not when the caller was active. The kit takes a value its clock cannot
// have given as now, but it cannot tell every time of day from its own.
void NoteCallerActivity();

// Redraws the sysop's two status rows (24 and 25 of the local screen) with
// the time accounting brought up to date. The framework does it every 30
// seconds while it waits; a door calls it after changing what they show.
void StatusLine();

}  // namespace door
