// The slide-show door's main flow: the ANSI and colour checks, and the title
// screen ↔ pages ↔ log loop until the caller quits. Everything around it
// (the command line, start-up, the carrier watch, the end) is the door kit's
// RunDoorProgram.
#include <unistd.h>

#include <kivo/door.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "jmblin/door_program.h"
#include "kivo/slideshow.h"
#include "kivo/version.h"

namespace door::kivo {

namespace {

// Who the door is; its --help and --version are its own texts. The help
// text ends with where the manual is, which takes a look at the running
// binary and a file test or two: it is made only for --help, not at the
// start of every call.
DoorIdentity MakeIdentity(bool withHelp) {
  return DoorIdentity{
      .name = "BBS Kivo",
      .shortName = "KIVO",
      .version = std::string("v") + kVersion,
      .inactivityLimit = 180,
      .command = "kivo",
      .helpText = withHelp ? UsageText() : std::string(),
      .versionText = std::string("kivo ") + kVersion + '\n',
  };
}

const DoorIdentity& Identity() {
  static const DoorIdentity identity = MakeIdentity(false);
  return identity;
}

// The identity a command line is run with: the one with the help text when
// the command line is --help alone (the only one the kit answers with it).
const DoorIdentity& IdentityFor(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    static const DoorIdentity withHelp = MakeIdentity(true);
    return withHelp;
  }
  return Identity();
}

// A caller whose terminal did not answer the probe is sent back at once.
void RequireAnsi() {
  if (ds.ansiDetected != 0) return;
  ClearScreen(Color::kBlack);
  ColorPrint("This Door requires ANSI.SYS compatibility!", {.fg = Color::kWhite, .row = 1, .col = 1, .newline = true});
  ColorPrint("Returning you to " + ds.bbsName, {.fg = Color::kWhite, .row = 2, .col = 1, .newline = true});
  Delay(3);
  DoorExit(ExitAnswer::kNormal);
}

// Asks a caller without colour to switch it on; N leaves the door.
void RequireColor() {
  if (ds.colorMode != 0) return;
  ColorPrint("You will need to be in Color Mode to see this demo.", {.fg = Color::kWhite, .beep = true, .row = 10, .col = 1, .newline = true, .centre = true});
  ColorPrint("Type Y to switch to Color or N to return to BBS [Y/n] > ", {.fg = Color::kWhite, .row = 12, .col = 1, .centre = true});
  if (ReadOneKey() == "N") DoorExit(ExitAnswer::kNormal);
  ds.colorMode = -1;
}

// Draws the title screen on a cleared screen.
void ShowTitle() {
  ClearScreen(Color::kBlack);
  ColorPrint("B B S  K I V O   S Y S T E M", {.fg = Color::kLightBlue, .row = 5, .col = 27});
  ColorPrint(std::string("Version ") + kVersion, {.fg = Color::kLightBlue, .row = 6, .col = 35});
  DrawLine({.row = 7, .col = 27, .length = 28, .style = LineStyle::kDouble, .fg = Color::kYellow});
  ColorPrint("^[Space Bar]^  To continue", {.fg = Color::kWhite, .row = 9, .col = 30, .spans = true});
  ColorPrint("^[Q]^  Quit to " + ds.bbsName, {.fg = Color::kWhite, .row = 10, .col = 30, .spans = true});
}

// The end of a normal run: the caller's own colour setting goes back into
// the record before the drop file is rewritten.
[[noreturn]] void Quit(int16_t savedColorMode) {
  ClearScreen(Color::kBlack);
  ds.colorMode = savedColorMode;
  DoorExit(ExitAnswer::kNormal);
}

// The door itself, from the first screen to the caller's Q.
void SlideShowBody() {
  RequireAnsi();
  const int16_t savedColorMode = ds.colorMode;
  RequireColor();

  // Start-up reads the configuration file whole, so no file is left open
  // here; only the screen is cleared.
  ClearScreen(Color::kBlack);
  for (;;) {
    ShowTitle();
    const std::string key = ReadOneKey();
    if (key == "Q") Quit(savedColorMode);
    if (ds.timeLeft == 0) {
      ColorPrint("Time is Out!", {.fg = Color::kYellow, .row = 11, .col = 63});
      Quit(savedColorMode);
    }
    if (!FileExists(PageFileName(1))) Quit(savedColorMode);
    AppendReaderLog(PageSequence());
  }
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

std::optional<std::string> HelpOrVersionText(int argc, char** argv) {
  return IdentityHelpOrVersion(argc, argv, IdentityFor(argc, argv));
}

void SlideShow() { RunCall(Identity(), SlideShowBody); }

int Main(int argc, char** argv) {
  if (const auto dir = PageListingDirectory(argc, argv)) return ListPagesToStandardOutput(*dir);
  return RunDoorProgram(argc, argv, IdentityFor(argc, argv), SlideShowBody);
}

}  // namespace door::kivo
