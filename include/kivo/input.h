// Listening to the caller: the one input routine, the continue prompts and
// the key codes. The door waits only here; while it waits it watches the
// time limit, the caller's inactivity and the carrier, keeps the status line
// fresh and answers the sysop's keys (chat, shell, time, hang-up).
//
// Keys come from the caller over the link and from the sysop's local
// keyboard at once. Every wait is one step for the carrier watch: a hang-up
// ends the call from inside it (unless ds.exitOnCarrierLoss is 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// GetInput's settings by name, for designated initialisers:
//   GetInput({.maxLen = 1, .timeout = 180, .autoReturn = true});
// Whatever is not named is off: no time-out, echo and prompt in white on
// black, the prompt at the tracked position.
struct InputOptions {
  int16_t maxLen = 80;  // longest answer; 0 or less for no limit
  // Seconds until GetInput gives up with "-1"; 0 for no time-out of its own.
  // The door's inactivity limit (DoorIdentity) still ends the call when the
  // caller stays idle that long, so a time-out above the limit never comes.
  int32_t timeout = 0;
  int16_t echoFg = 15;
  int16_t echoBg = 0;
  bool autoReturn = false;  // the answer ends when maxLen characters are typed
  std::string_view prompt = {};  // printed first, inline colour codes on
  int16_t promptFg = 15;
  int16_t promptBg = 0;
  int16_t promptRow = 0;  // 0 keeps the tracked position
  int16_t promptCol = 0;
  bool echo = false;  // typed characters are shown
};

// Reads one answer and returns it (it is also left in ds.lastInput):
// - the typed text when ENTER is pressed, or when maxLen characters are
//   typed and autoReturn is on (without autoReturn a further character gets
//   a bell); backspace edits, a line that reaches column 80 wraps its last
//   word;
// - "-1" when the time-out expired (whatever was typed is dropped);
// - "UP", "DOWN", "LEFT" or "RIGHT" for a cursor key when ds.cursorKeyMode
//   is 1.
// Control characters are ignored, and characters 128-255 too unless
// ds.allowHighAscii is set. A line break follows the answer.
const std::string& GetInput(const InputOptions& options);

// Which pending keys FlushInput throws away.
enum class PendingKeys : int16_t { kAll = 0, kCaller = 1, kLocal = 2 };
// Discards keys typed ahead, before a prompt whose answer must be fresh.
void FlushInput(PendingKeys which = PendingKeys::kAll);

// A key as a 16-bit code: the first character the low byte, the second the
// high byte (extended local keys are character 0 then the scan code, so Up
// is 0x4800); "" is 0.
uint16_t KeyCode(std::string_view key);

// " Press (ENTER) to Continue " on row 23 (centred, blinking ENTER for an
// ANSI caller), waits for ENTER, then takes the prompt away again and puts
// the tracked cursor back.
void PressEnter();
// The same with "... or (E) to Exit", waiting for one key. True when the
// caller wants to go on, false for E (either case). The key stays in
// ds.lastInput.
bool MorePrompt();

}  // namespace door
