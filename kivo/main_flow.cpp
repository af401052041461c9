// The slide-show door's main flow: identity, start-up, the ANSI and colour
// checks, and the title screen ↔ pages ↔ log loop until the caller quits.
#include <iostream>
#include <string>

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "jmblin/terminal_detect.h"
#include "kivo/slideshow.h"
#include "lines/draw_line.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/dos_services.h"
#include "support/failure.h"

namespace door::kivo {

namespace {

// Stores who the door is before start-up reads the call.
void StoreIdentity() {
  ds.doorName = "BBS Kivo";
  ds.doorShortName = "KIVO";
  ds.doorVersion = "v1.0";
  ds.inactivityLimit = 180;
}

// A caller whose terminal did not answer the probe is sent back at once.
void RequireAnsi() {
  if (ds.ansiDetected != 0) return;
  ClearScreen(0);
  ColorPrint("This Door requires ANSI.SYS compatibility!", 15, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  ColorPrint("Returning you to " + ds.bbsName, 15, 0, 0, 0, 2, 1, 1, 0, 0, 0);
  Delay(3);
  DoorExit("Y");
}

// Asks a caller without colour to switch it on; N leaves the door.
void RequireColor() {
  if (ds.colorMode != 0) return;
  ColorPrint("You will need to be in Color Mode to see this demo.", 15, 0, 0, 1, 10, 1, 1, 1, 0,
             0);
  ColorPrint("Type Y to switch to Color or N to return to BBS [Y/n] > ", 15, 0, 0, 0, 12, 1, 0,
             1, 0, 0);
  if (ReadOneKey() == "N") DoorExit("Y");
  ds.colorMode = -1;
}

// Draws the title screen on a cleared screen.
void ShowTitle() {
  ClearScreen(0);
  ColorPrint("B B S  K I V O   S Y S T E M", 9, 0, 0, 0, 5, 27, 0, 0, 0, 0);
  ColorPrint("Version 1.0", 9, 0, 0, 0, 6, 35, 0, 0, 0, 0);
  DrawLineAt(7, 27, 28, "H", 0, 2, 14, 0);
  ColorPrint("^[Space Bar]^  To continue", 15, 0, 0, 0, 9, 30, 0, 0, 0, 1);
  ColorPrint("^[Q]^  Quit to " + ds.bbsName, 15, 0, 0, 0, 10, 30, 0, 0, 0, 1);
}

// The end of a normal run: the caller's own colour setting goes back into
// the record before the drop file is rewritten.
[[noreturn]] void Quit(int16_t savedColorMode) {
  ClearScreen(0);
  ds.colorMode = savedColorMode;
  DoorExit("Y");
}

}  // namespace

void SlideShow() {
  StoreIdentity();
  DoorInit();
  CarrierStepBoundary();
  DetectTerminal();
  TrapScope app(0);
  CarrierStepBoundary();

  RequireAnsi();
  CarrierStepBoundary();

  const int16_t savedColorMode = ds.colorMode;
  RequireColor();
  CarrierStepBoundary();

  // Start-up reads the configuration file whole, so no file is left open
  // here; only the screen is cleared.
  ClearScreen(0);
  for (;;) {
    CarrierStepBoundary();
    ShowTitle();
    const std::string key = ReadOneKey();
    CarrierStepBoundary();
    if (key == "Q") Quit(savedColorMode);
    if (ds.timeLeft == 0) {
      ColorPrint("Time is Out!", 14, 0, 0, 0, 11, 63, 0, 0, 0, 0);
      Quit(savedColorMode);
    }
    if (FileExists(PageFileName(1)) != 0) Quit(savedColorMode);
    const int16_t page = PageSequence();
    CarrierStepBoundary();
    AppendReaderLog(page);
  }
}

int Main(int argc, char** argv) {
  if (const auto dir = PageListingDirectory(argc, argv)) return ListPagesIn(*dir, std::cout, std::cerr);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  SetCommandTail(tail);
  ConsoleAllowView(true);
  SerialInstallSignals();
  return RunDoor(SlideShow);
}

}  // namespace door::kivo
