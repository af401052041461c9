// The two continue prompts on row 23.
#pragma once
namespace door {
// Waits for ENTER under " Press (ENTER) to Continue "; for an ANSI caller the
// prompt is erased afterwards and the tracked cursor put back.
void PressEnter();
// Waits for one key under "... or (E) to Exit"; the key is left in
// ds.lastInput (E in either case asks to stop).
void MorePrompt();
}  // namespace door
