// The single way out of the door: goodbye texts, drop-file write-back,
// log-off and hang-up, release of the link, exit code.
#include "jmblin/door_exit.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "dropfile/drop_registry.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/text.h"
#include "support/trap_locations.h"

namespace door {
namespace {

// A shutdown can be entered a second time while it runs: the carrier-loss
// check is delivered at this routine's own step boundaries and ends the door
// through here again. The second entry switches the event off, so no third
// entry can follow and it runs to the end, and it skips the write-back when
// the first entry already did it (the PCBOARD.SYS family also appends to the
// BBS caller log, which must not get the call twice). The outer entry never
// resumes: the end of the program unwinds through it.
struct ShutdownProgress {
  int depth = 0;
  bool dropFileWritten = false;
};
ShutdownProgress progress;

// Marks one entry for as long as it runs; the outermost one clears the record
// when the program's end (or a trapped failure) unwinds through it.
class ShutdownEntry {
 public:
  ShutdownEntry() { ++progress.depth; }
  ~ShutdownEntry() {
    if (--progress.depth == 0) progress = {};
  }
  ShutdownEntry(const ShutdownEntry&) = delete;
  ShutdownEntry& operator=(const ShutdownEntry&) = delete;
  bool Reentered() const { return progress.depth > 1; }
};

// 'Y', 'G' or 'N' for the answer; anything but Y or G in either case is N.
char Choice(std::string_view answer) {
  if (answer == "Y" || answer == "y") return 'Y';
  if (answer == "G" || answer == "g") return 'G';
  return 'N';
}

// Blanks that centre a line of the given visible length on 80 columns for a
// caller without ANSI: (80 - L) / 2 with L at most 78, a half rounded to the
// even neighbour.
size_t CentringBlanks(size_t visibleLength) {
  size_t gap = 80 - std::min<size_t>(visibleLength, 78);
  size_t blanks = gap / 2;
  if (gap % 2 != 0 && blanks % 2 != 0) ++blanks;
  return blanks;
}

// A goodbye line with colour codes on, centred by ColorPrint for an ANSI
// caller and by leading blanks for any other.
void PrintCentred(const std::string& text, size_t visibleLength, int16_t fg, int16_t newline) {
  if (ds.ansiDetected == -1) {
    ColorPrint(std::string_view(text), fg, 0, 0, 0, 0, 0, newline, 1, 0, 1);
  } else {
    std::string padded = std::string(CentringBlanks(visibleLength), ' ') + text;
    ColorPrint(std::string_view(padded), fg, 0, 0, 0, 0, 0, newline, 0, 0, 1);
  }
}

void ShowGoodbye() {
  NewLines(1);
  PrintCentred("Thank you for using ^" + ds.doorName + "^", ds.doorName.size() + 20, 14, 1);
  NewLines(1);
  std::string bbs = BlanksTrimmed(ds.bbsName);
  PrintCentred("Please wait while |" + bbs + "| reloads.", bbs.size() + 27, 11, 0);
  ColorPrint(" ", {.fg = 15, .newline = true});
}

// The modem goes off hook and stays busy, so the BBS cannot take a new call
// before it has logged the caller off.
void HangUp() {
  CarrierEventOff();
  Delay(2);
  SerialSetDtr(0);
  Delay(2);
  SerialSetDtr(1);
  Delay(2);
  SerialSend("ATH1\r\n");
  Delay(2);
}

void LogOff() {
  SetExitCode(LogOffExitCode(ds.dropFileType));
  NewLines(1);
  ColorPrint("Minutes Used: " + std::to_string(ds.minutesUsed), {.fg = 11, .newline = true});
  NewLines(1);
  ColorPrint("Thanks for calling, " + ds.firstName + "!", {.fg = 10, .newline = true});
  if (ds.localMode == 0) HangUp();
}

}  // namespace

void DoorExit(std::string_view answer) {
  TrapScope scope(loc::kDoorExit);
  ShutdownEntry entry;
  if (entry.Reentered()) CarrierEventOff();
  const char choice = Choice(answer);
  // The door holds no file open between its steps: every file is read or
  // written whole where it is used, so there is nothing to close here.
  CarrierStepBoundary();

  if (CommandLineSaysLocal()) {
    LocalWrite("\r\n");
    LocalWrite("Returning you to DOS\r\n");
  } else {
    if (choice == 'Y') ShowGoodbye();
    CarrierStepBoundary();
    if (choice == 'G') ds.logOffRequested = 1;
    CarrierStepBoundary();
    if (!progress.dropFileWritten) {
      WriteDropFile();
      progress.dropFileWritten = true;
    }
  }
  CarrierStepBoundary();

  if (ds.logOffRequested == 1) {
    LogOff();
  } else {
    SetExitCode(0);
  }
  CarrierStepBoundary();

  if (ds.pendingError != 0) {
    AppendErrorLine(WithDetail(ErrorLineShutdownForm(ds.pendingError, ds.pendingErrorLocation),
                               ds.pendingErrorDetail));
    ds.pendingError = 0;
    ds.pendingErrorDetail.clear();
  }
  CarrierStepBoundary();

  if (ds.localMode == 0 && ds.linkOpened) {
    SerialClose();
    ds.linkOpened = 0;
  }
  EndProgram();
}

void DoorExit(ExitAnswer answer) {
  switch (answer) {
    case ExitAnswer::kNormal:
      DoorExit("Y");
    case ExitAnswer::kLogOff:
      DoorExit("G");
    case ExitAnswer::kQuiet:
      break;
  }
  DoorExit("N");
}

}  // namespace door
