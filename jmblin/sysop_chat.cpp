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

constexpr int kMinutesPerDay = 1440;

int MinuteOfDay() {
  const DateTime now = TheClock().Now();
  return now.hour * 60 + now.minute;
}

std::string ClockMinutes() {
  const DateTime now = TheClock().Now();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", now.hour % 100, now.minute % 100);
  return buf;
}

// The whole minutes of the clock from start to now. A chat that runs past
// midnight counts on past it, instead of giving a negative length that
// would take a day off the caller's time.
int MinutesSince(int start) {
  int minutes = MinuteOfDay() - start;
  if (minutes < 0) minutes += kMinutesPerDay;
  return minutes;
}

void ReadChatLines() {
  ds.chatActive = 1;
  ds.cursorRow = 3;
  ds.cursorCol = 1;
  LocalGotoXY(3, 1);
  // Only the sysop's ESC ends it; ENTER from either side ends one line.
  do {
    GetInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
    LocalGotoXY(ds.cursorRow, ds.cursorCol);
  } while (ds.lastInput != kEsc);
}

}  // namespace

void SysopChat() {
  const int16_t mirror = ds.screenDisplay;
  ds.screenDisplay = -1;
  const InterruptedPrompt prompt = InterruptedPrompt::Save();

  ClearScreen(0);
  ColorPrint("Sysop CHAT active at " + ClockMinutes(),
             {.row = ds.cursorRow, .col = ds.cursorCol, .newline = true});
  const int start = MinuteOfDay();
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
