// The two continue prompts on the caller's bottom row.
#include "jmblin/prompts.h"

#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "clreol/clear_to_eol.h"
#include "display/color_print.h"
#include "jmblin/input.h"
#include "serial/serial.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr int16_t kPromptRow = 23;

bool AnsiCaller() { return ds.ansiDetected != 0; }

// Where the tracked cursor was before a prompt, to put it back afterwards.
struct TrackedCursor {
  int16_t row = ds.cursorRow;
  int16_t col = ds.cursorCol;
  void Restore() const {
    ds.cursorRow = row;
    ds.cursorCol = col;
  }
};

// What both prompts do once they are shown: wait for the answer (the input's
// own line break suppressed), then take the prompt off the ANSI caller's
// bottom row and put the tracked cursor back where it was.
void AwaitAnswer(bool ansi, const TrackedCursor& before, const InputOptions& input) {
  CarrierStepBoundary();

  ds.suppressInputNewline = 1;
  GetInput(input);
  CarrierStepBoundary();

  if (ansi) {
    ClearToEol(kPromptRow, 1, 0);
    before.Restore();
  }
}

}  // namespace

void PressEnter() {
  if (ds.cursorRow == kPromptRow) NewLines(1);
  TrapScope scope(loc::kPressEnter);
  CarrierStepBoundary();

  const bool ansi = AnsiCaller();
  const TrackedCursor before;
  if (ansi) {
    ClearToEol(kPromptRow, 1, 0);
    ColorPrint(" Press (%}ENTER}) to Continue ",
               {.fg = 12, .row = kPromptRow, .col = 1, .centre = true, .spans = true});
  } else {
    if (ds.cursorRow < kPromptRow) NewLines(1);
    ColorPrint(std::string(27, ' ') + " Press (ENTER) to Continue ", {.fg = 15});
  }
  AwaitAnswer(ansi, before, {.echoFg = 0, .promptFg = 11});
}

bool MorePrompt() {
  if (ds.cursorRow == kPromptRow)
    NewLines(1);
  else
    ClearToEol(kPromptRow, 1, 0);
  CarrierStepBoundary();

  const bool ansi = AnsiCaller();
  const TrackedCursor before;
  if (ansi) {
    ColorPrint(" Press (%}ENTER}) to Continue or (%}E}) to Exit ",
               {.fg = 12, .row = kPromptRow, .col = 1, .centre = true, .spans = true});
  } else {
    if (ds.cursorRow < kPromptRow) NewLines(1);
    ColorPrint(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
               {.fg = 15, .newline = true});
  }
  AwaitAnswer(ansi, before, {.maxLen = 1, .echoFg = 10, .autoReturn = true, .promptFg = 11});
  return ds.lastInput != "E" && ds.lastInput != "e";
}

}  // namespace door
