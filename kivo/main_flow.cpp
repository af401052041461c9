// The slide-show door's main flow: identity, start-up, the ANSI and colour
// checks, and the title screen ↔ pages ↔ log loop until the caller quits.
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <string_view>

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "jmblin/terminal_detect.h"
#include "kivo/slideshow.h"
#include "kivo/version.h"
#include "lines/draw_line.h"
#include "nodeconsole/node_console.h"
#include "nodeconsole/watcher.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door::kivo {

namespace {

// Stores who the door is before start-up reads the call.
void StoreIdentity() {
  ds.doorName = "BBS Kivo";
  ds.doorShortName = "KIVO";
  ds.doorVersion = std::string("v") + kVersion;
  ds.inactivityLimit = 180;
}

// A caller whose terminal did not answer the probe is sent back at once.
void RequireAnsi() {
  if (ds.ansiDetected != 0) return;
  ClearScreen(0);
  ColorPrint("This Door requires ANSI.SYS compatibility!", {.fg = 15, .row = 1, .col = 1, .newline = true});
  ColorPrint("Returning you to " + ds.bbsName, {.fg = 15, .row = 2, .col = 1, .newline = true});
  Delay(3);
  DoorExit("Y");
}

// Asks a caller without colour to switch it on; N leaves the door.
void RequireColor() {
  if (ds.colorMode != 0) return;
  ColorPrint("You will need to be in Color Mode to see this demo.", {.fg = 15, .beep = true, .row = 10, .col = 1, .newline = true, .centre = true});
  ColorPrint("Type Y to switch to Color or N to return to BBS [Y/n] > ", {.fg = 15, .row = 12, .col = 1, .centre = true});
  if (ReadOneKey() == "N") DoorExit("Y");
  ds.colorMode = -1;
}

// Draws the title screen on a cleared screen.
void ShowTitle() {
  ClearScreen(0);
  ColorPrint("B B S  K I V O   S Y S T E M", {.fg = 9, .row = 5, .col = 27});
  ColorPrint(std::string("Version ") + kVersion, {.fg = 9, .row = 6, .col = 35});
  DrawLineAt(7, 27, 28, "H", 0, 2, 14, 0);
  ColorPrint("^[Space Bar]^  To continue", {.fg = 15, .row = 9, .col = 30, .spans = true});
  ColorPrint("^[Q]^  Quit to " + ds.bbsName, {.fg = 15, .row = 10, .col = 30, .spans = true});
}

// The end of a normal run: the caller's own colour setting goes back into
// the record before the drop file is rewritten.
[[noreturn]] void Quit(int16_t savedColorMode) {
  ClearScreen(0);
  ds.colorMode = savedColorMode;
  DoorExit("Y");
}

// Writes all of text to fd; false when it cannot.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// kivo --pages: the listing is made in memory and written at the end. The
// door never names the standard streams (std::cout): a program that does
// builds their locales at every start, and every call would pay for that in
// start-up time and memory.
int ListPagesToStandardOutput(const std::string& dir) {
  std::ostringstream out, err;
  int rc = ListPagesIn(dir, out, err);
  if (!WriteAll(STDOUT_FILENO, out.str())) rc = 1;
  (void)WriteAll(STDERR_FILENO, err.str());
  return rc;
}

}  // namespace

void SlideShow() {
  StoreIdentity();
  DoorInit();
  CarrierStepBoundary();
  DetectTerminal();
  TrapScope app(loc::kNone);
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
      ColorPrint("Time is Out!", {.fg = 14, .row = 11, .col = 63});
      Quit(savedColorMode);
    }
    if (FileExists(PageFileName(1)) != 0) Quit(savedColorMode);
    const int16_t page = PageSequence();
    CarrierStepBoundary();
    AppendReaderLog(page);
  }
}

int Main(int argc, char** argv) {
  if (const auto text = HelpOrVersionText(argc, argv)) return WriteAll(STDOUT_FILENO, *text) ? 0 : 1;
  if (const auto dir = PageListingDirectory(argc, argv)) return ListPagesToStandardOutput(*dir);
  if (const auto code = nodeconsole::RunWatcherCommand(argc, argv)) return *code;
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  SetCommandTail(tail);
  ConsoleAllowView(true);
  NodeConsoleAllow(true);
  SerialInstallSignals();
  const int code = RunDoor(SlideShow);
  // Every way out of the call ends at RunDoor: the watchers hear of it and
  // the node's socket goes.
  NodeConsoleClose();
  // Someone who typed the bare name at a shell has just seen the banner go
  // by without a word on what to type. A board always gives the door a
  // configuration path, so no caller ever gets this line.
  if (argc == 1 && isatty(STDERR_FILENO) == 1)
    (void)WriteAll(STDERR_FILENO, "usage: kivo CONFIG [options]; kivo --help\n");
  return code;
}

}  // namespace door::kivo
