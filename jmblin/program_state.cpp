/*
 * Resets the program module by module, as the state is spread over them.
 */
#include "jmblin/program_state.h"

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "nodeconsole/node_console.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/command_tail.h"
#include "support/dos_services.h"
#include "support/failure.h"

namespace door {

void ResetProgramState() {
  ResetDoorState();
  NodeConsoleReset();
  ConsoleReset();
  SerialReset();
  // Null stands for the system clock here and, below, for the platform's DOS version.
  SetClock(nullptr);
  SetExitCodeValue(0);
  SetDosVersionQuery(nullptr);
  SetCommandTail("");
  SetNoticeLinkOpener(nullptr);
}

}  // namespace door
