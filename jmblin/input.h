// Caller input: the one place where the door waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kivo/input.h"

namespace door {

// Reads one answer from the caller and the local keyboard at once and leaves
// it in ds.lastInput: the typed text (ENTER, or maxLen reached with
// autoReturn 1), "UP"/"DOWN"/"LEFT"/"RIGHT" for a cursor key in
// cursorKeyMode 1, "-1" when the time-out expired, ESC alone when the sysop
// ends a chat line, or the text so far when the carrier went and
// exitOnCarrierLoss is 0. Backspace (8) and DEL (127), the key most
// terminals send for it, erase the last character, from either side. Runs
// the time, carrier and status-line watch while it waits, and sleeps between
// passes that found nothing.
//
// Reentrant: all the working state of one call is its own, so the sysop
// keys may run a nested GetInput (a chat line) from inside a wait. The
// nested call overwrites ds.lastInput, which is the outer call's working
// line: whoever makes the nested call saves ds.lastInput before it and puts
// it back afterwards.
void GetInput(int16_t maxLen, int32_t timeout, int16_t echoFg, int16_t echoBg,
              int16_t autoReturn, std::string_view prompt, int16_t promptFg, int16_t promptBg,
              int16_t promptRow, int16_t promptCol, int16_t echo);
// The options form (the kit's public one, kivo/input.h) comes to this one.
// Discards pending keys: 1 those received over the link, 2 the local
// keyboard's, any other value both.
void FlushInput(int16_t mode);

// Sleeps until the caller or the local keyboard has input, or until the
// clock's next whole second (sooner when a partly received local key
// sequence must be decided), drawing the view first. Loops that poll for
// keys call it after a pass that found nothing, so an idle door wakes about
// once a second and at once on a key.
void WaitForInputOrNextSecond();

}  // namespace door
