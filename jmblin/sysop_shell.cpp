#include "jmblin/sysop_shell.h"

#include <cstdint>

#include "base/door_state.h"
#include "console/console.h"
#include "console/shell_process.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "jmblin/interrupted_prompt.h"
#include "serial/serial.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// Looks at the caller's line without reading from it: a lost carrier is
// remembered and taken once the shell is over, when the sysop's terminal
// is the door's again.
void WatchCallersLine() {
  if (ds.localMode == 0 && SerialCarrierLost() != 0) CarrierRaise();
}

}  // namespace

void SysopShell() {
  TrapScope trap(loc::kSysopShell);
  const InterruptedPrompt prompt = InterruptedPrompt::Save();
  NewLines(1);
  ColorPrint("Sysop has exited to DOS ...", {.fg = 12, .newline = true});
  NewLines(1);
  LocalSetWindow(1, 25);
  LocalClearScreen();

  // A termination signal does not wait for the sysop: the board kills the
  // door soon after it, and the drop file is still to be written back. The
  // shell is told and hung up, and the call ends below as after any lost
  // carrier.
  const int error = ConsoleRunShell(ShellProgram(), WatchCallersLine, SerialTerminationSignal);
  if (error != 0) FailFromErrno(error);
  WatchCallersLine();

  LocalClearScreen();
  ds.lastActivity = SteadySeconds();
  CarrierStepBoundary();
  ClearScreen(0);
  NewLines(2);
  ColorPrint("I'm back. Thanks for waiting!", {.fg = 11, .newline = true, .centre = true});
  prompt.Restore();
}

}  // namespace door
