#include "display/screen_ops.h"

#include <algorithm>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/color_sequence.h"
#include "display/fan_out.h"
#include "display/status_line.h"
#include "serial/serial.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// 8-15, 16-23 and 24-31 are taken as the background of a foreground/blink
// number; 32 and above give black; anything below 8 stays.
int NormalisedBackground(int bg) {
  if (bg >= 32) return 0;
  if (bg >= 24) return bg - 24;
  if (bg >= 16) return bg - 16;
  if (bg >= 8) return bg - 8;
  return bg;
}

}  // namespace

namespace {

void ClearScreenStep(int16_t& bg) {
  TrapScope trap(loc::kClearScreen);
  ds.cursorRow = 1;
  ds.cursorCol = 1;
  bg = static_cast<int16_t>(NormalisedBackground(bg));
  // The PC's ANSI driver and BBS terminals home the cursor on erase
  // display; xterm, tmux, PuTTY and the Linux console leave it where it was
  // (the VT rule), so the home is sent too, and every terminal starts the
  // next screen on row 1.
  const std::string clear = ColorSequence(15, bg) + kEsc + "[2J" + kEsc + "[H";
  ToCaller(ds.ansiDetected != 0 ? clear : std::string("\f"));
  if (!MirrorGetsCopy()) return;
  LocalGotoXY(1, 1);
  if (ds.ansiDetected != 0) {
    LocalWrite(clear + kCrLf);
  } else {
    // A negative background has no colour of its own: black, as in SetColor.
    LocalColor(15, bg >= 0 && bg <= 7 ? bg : 0);
    LocalSetWindow(1, 23);
    LocalClearWindow();
  }
  StatusLine();
}

}  // namespace

void ClearScreen(int16_t& bg) {
  AsOneStep([&bg] { ClearScreenStep(bg); });
}

void ClearScreen(int bg) {
  int16_t value = static_cast<int16_t>(std::clamp(NormalisedBackground(bg), -32768, 32767));
  ClearScreen(value);
}

void BlankField(int16_t row, int16_t endCol, int16_t& width) {
  AsOneStep([&] {
    if (width > endCol) width = endCol;
    const int first = endCol - width + 1;
    const int16_t col = static_cast<int16_t>(std::clamp(first, -32768, 32767));
    const std::string blanks(static_cast<size_t>(std::max<int16_t>(width, 0)), ' ');
    ColorPrint(blanks, {.fg = 15, .row = row, .col = col});
    ColorPrint(std::string_view(), {.fg = 15, .row = row, .col = col});
  });
}

void SendMusic(std::string_view text) {
  AsOneStep([text] {
    TrapScope trap(loc::kSendMusic);
    std::string music = std::string(kEsc) + "[M";
    music += text;
    music += '\x0e';
    SerialSend(music);
  });
}

}  // namespace door
