#include "base/door_state.h"
#include "putsys/drop_writers.h"
#include "putsys/pcboard_writes.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

// The users file first: a failure there leaves PCBOARD.SYS as the BBS wrote
// it. A log-off leaves the BBS a PCBOARD.SYS without caller data and an
// entry in its caller log instead of the updated record.
void WritePcboardSys() {
  TrapScope trap(loc::kUsersFileWriter);
  WriteUsersFileRecord();

  trap.At(loc::kPcboardSysWriter);
  if (ds.logOffRequested != 0) {
    WriteLogOffRecord();
    trap.At(loc::kCallerLogWriter);
    AppendCallerLog();
    return;
  }
  WritePcboardSysRecord();
}

}  // namespace door
