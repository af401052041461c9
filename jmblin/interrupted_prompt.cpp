/*
 * Carries a half-finished input across an interruption: Save copies its state out of ds, Restore
 * writes it back.
 */
#include "jmblin/interrupted_prompt.h"

#include "base/door_state.h"
#include "display/color_print.h"
#include "jmblin/prompts.h"
#include "jmblin/screen_redraw.h"

namespace door {

InterruptedPrompt InterruptedPrompt::Save() {
  InterruptedPrompt prompt;
  ScreenSave(prompt.screen, 0, 1);
  prompt.cursorRow = ds.cursorRow;
  prompt.cursorCol = ds.cursorCol;
  prompt.line = ds.lastInput;
  return prompt;
}

void InterruptedPrompt::Restore() const {
  PressEnter();
  ScreenRedraw(screen);
  ds.cursorRow = cursorRow;
  ds.cursorCol = cursorCol;
  ColorPrint("", {.row = ds.cursorRow, .col = ds.cursorCol});
  // PressEnter runs GetInput, which clears ds.lastInput, so the line can go back only after it.
  ds.lastInput = line;
}

}  // namespace door
