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

namespace door {

namespace {

constexpr int16_t kPressEnterLocation = 9904;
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

}  // namespace

void PressEnter() {
  if (ds.cursorRow == kPromptRow) NewLines(1);
  TrapScope scope(kPressEnterLocation);
  CarrierStepBoundary();

  const bool ansi = AnsiCaller();
  const TrackedCursor before;
  if (ansi) {
    ClearToEol(kPromptRow, 1, 0);
    ColorPrint(" Press (%}ENTER}) to Continue ", 12, 0, 0, 0, kPromptRow, 1, 0, 1, 0, 1);
  } else {
    if (ds.cursorRow < kPromptRow) NewLines(1);
    ColorPrint(std::string(27, ' ') + " Press (ENTER) to Continue ", 15, 0, 0, 0, 0, 0, 0, 0, 0,
               0);
  }
  CarrierStepBoundary();

  ds.suppressInputNewline = 1;
  GetInput(80, 0, 0, 0, 0, "", 11, 0, 0, 0, 0);
  CarrierStepBoundary();

  if (ansi) {
    ClearToEol(kPromptRow, 1, 0);
    before.Restore();
  }
}

void MorePrompt() {
  if (ds.cursorRow == kPromptRow)
    NewLines(1);
  else
    ClearToEol(kPromptRow, 1, 0);
  CarrierStepBoundary();

  const bool ansi = AnsiCaller();
  const TrackedCursor before;
  if (ansi) {
    ColorPrint(" Press (%}ENTER}) to Continue or (%}E}) to Exit ", 12, 0, 0, 0, kPromptRow, 1,
               0, 1, 0, 1);
  } else {
    if (ds.cursorRow < kPromptRow) NewLines(1);
    ColorPrint(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit", 15, 0, 0, 0,
               0, 0, 1, 0, 0, 0);
  }
  CarrierStepBoundary();

  ds.suppressInputNewline = 1;
  GetInput(1, 0, 10, 0, 1, "", 11, 0, 0, 0, 0);
  CarrierStepBoundary();

  if (ansi) {
    ClearToEol(kPromptRow, 1, 0);
    before.Restore();
  }
}

}  // namespace door
