#include "jmblin/sysop_chat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "display/status_line.h"
#include "jmblin/input.h"
#include "jmblin/interrupted_prompt.h"
#include "support/clock.h"

namespace door {

namespace {

std::string ClockMinutes() {
  const DateTime now = TheClock().Now();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", now.hour % 100, now.minute % 100);
  return buf;
}

// The chat's length is whole minutes counted on the steady clock from where
// the wall clock's minute began at its start: past midnight it counts on,
// and a clock set back or forward during the chat neither gives the caller a
// day nor takes an hour.
int MinutesSince(int64_t startMinuteMs) {
  return static_cast<int>(std::min<int64_t>(SteadyMinutesSince(startMinuteMs), 32767));
}

void ReadChatLines() {
  ds.chatActive = 1;
  ds.cursorRow = 3;
  ds.cursorCol = 1;
  LocalGotoXY(3, 1);
  // A chat is people writing to each other: the accented letters, signs and
  // fractions of the PC's upper half are theirs to type (a UTF-8 caller's or
  // console's letters arrive as those characters). Every other prompt keeps
  // the door's own rule.
  const int16_t highAscii = ds.allowHighAscii;
  ds.allowHighAscii = 1;
  // Only the sysop's ESC ends it; ENTER from either side ends one line.
  do {
    GetInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
    LocalGotoXY(ds.cursorRow, ds.cursorCol);
  } while (ds.lastInput != kEsc);
  ds.allowHighAscii = highAscii;
}

}  // namespace

void SysopChat() {
  const int16_t mirror = ds.screenDisplay;
  ds.screenDisplay = -1;
  const InterruptedPrompt prompt = InterruptedPrompt::Save();

  ClearScreen(0);
  ColorPrint("Sysop CHAT active at " + ClockMinutes(),
             {.row = ds.cursorRow, .col = ds.cursorCol, .newline = true});
  const int64_t start = SteadyMsAtMinuteStart();
  ReadChatLines();

  ds.lastInput.clear();
  NewLines(2);
  ColorPrint("Sysop CHAT ended at " + ClockMinutes(),
             {.row = ds.cursorRow, .col = ds.cursorCol, .newline = true});
  ds.timeAdjust =
      static_cast<int16_t>(std::clamp(ds.timeAdjust - MinutesSince(start), -32768, 32767));
  StatusLine();

  ds.chatActive = 0;
  ds.screenDisplay = mirror;
  if (mirror == 0) {
    LocalColor(7, 0);
    LocalSetWindow(1, 25);
    LocalClearScreen();
  }
  prompt.Restore();
}

}  // namespace door
