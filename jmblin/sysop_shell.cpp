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

namespace door {

namespace {

constexpr int16_t kShellLocation = 9906;

// Looks at the caller's line without reading from it: a lost carrier is
// remembered and taken once the shell is over, when the sysop's terminal
// is the door's again.
void WatchCallersLine() {
  if (ds.localMode == 0 && SerialCarrierLost() != 0) CarrierRaise();
}

}  // namespace

void SysopShell() {
  TrapScope trap(kShellLocation);
  const InterruptedPrompt prompt = InterruptedPrompt::Save();
  NewLines(1);
  ColorPrint("Sysop has exited to DOS ...", 12, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  NewLines(1);
  LocalSetWindow(1, 25);
  LocalClearScreen();

  const int error = ConsoleRunShell(ShellProgram(), WatchCallersLine);
  if (error != 0) FailFromErrno(error);

  LocalClearScreen();
  ds.lastActivity = SecondsOfDay();
  CarrierStepBoundary();
  ClearScreen(0);
  NewLines(2);
  ColorPrint("I'm back. Thanks for waiting!", 11, 0, 0, 0, 0, 0, 1, 1, 0, 0);
  prompt.Restore();
}

}  // namespace door
