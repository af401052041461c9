// Console and DOS-style support routines on the Linux platform layer. The
// ones a door uses (Delay, FileExists, the clock's texts) are declared in
// the kit's public headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kivo/files.h"
#include "kivo/timing.h"

namespace door {

// Large letters from the door's own 8 x 8 font, on the local screen only.
// fill "" draws with character 219.
void BigBanner(std::string_view text, std::string_view fill, int16_t row, int16_t col,
               int16_t attribute);
// The local error screen: cleared, a beep, "ERROR!" in large blinking white
// on red letters at row 8, column 20, and the cursor at row 20, column 20
// for the message that follows.
void LocalErrorBanner();
// Erases the local cell before the cursor and returns its position.
void LocalBackspace(int16_t& row, int16_t& col);
void PackAttribute(int16_t fg, int16_t bg, int16_t& attribute);
int16_t PackAttribute(int16_t fg, int16_t bg);
void UnpackAttribute(int16_t& fg, int16_t& bg, int16_t attribute);
// Delay (kivo/timing.h) waits about units seconds through the clock (the
// view is drawn first). With a delay step set, the wait goes a second at a
// time and the step runs after each second (the carrier-loss event's poll,
// serial/serial.h).
using DelayStep = void (*)();
void SetDelayStep(DelayStep step);
// As Delay, but a local key ends the wait early (the key is consumed).
void DelayOrKey(int16_t units);
// -1 when the file can be opened for reading, 0 when it cannot. Never throws.
int16_t FileCanOpen(std::string_view name);
void FlushLocalKeys();
void DosVersion(int16_t& major, int16_t& minor);
// Replaces what DosVersion answers (the seam through which tests ask for an
// old DOS); nullptr puts back the platform's answer.
using DosVersionQuery = void (*)(int16_t& major, int16_t& minor);
void SetDosVersionQuery(DosVersionQuery query);
void SetExitCode(int16_t code);
// Whole seconds of the steady clock: the stamps that idle times and
// time-outs are measured from, so that setting the wall clock (a
// daylight-saving change, an NTP step) neither ends a wait early nor makes
// one last longer. Never below 1.
int32_t SteadySeconds();
// Seconds from a SteadySeconds stamp to now. A stamp ahead of now (never
// taken from the steady clock) is moved to now and the span is 0.
int32_t SecondsSinceStamp(int32_t& stamp);

}  // namespace door
