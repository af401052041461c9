/*
 * Runs the write-back steps in order, moving one trap along before each so that a failure carries
 * its own step's location.
 */
#include "base/door_state.h"
#include "putsys/drop_writers.h"
#include "putsys/pcboard_writes.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

void WriteUsersFileAndPcboardSys(TrapScope& trap, bool logCaller) {
  WriteUsersFileRecord();

  trap.At(loc::kPcboardSysWriter);
  // Without a log-off the caller log stays untouched, whatever logCaller says.
  if (ds.logOffRequested == 0) {
    WritePcboardSysRecord();
    return;
  }
  WriteLogOffRecord();
  trap.At(loc::kCallerLogWriter);
  if (logCaller) AppendCallerLog();
}

// Type 1 logs every log-off.
void WritePcboardSys() {
  TrapScope trap(loc::kUsersFileWriter);
  WriteUsersFileAndPcboardSys(trap, /*logCaller=*/true);
}

}  // namespace door
