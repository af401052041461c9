#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/door_sys_table.h"
#include "support/failure.h"

namespace door {

void ReadDoorSys() {
  TrapScope trap(loc::kDoorSysReader);
  ReadLineFile(DropFileType::DoorSys, loc::kDoorSysReader, kDoorSys);
  // Line 1 decides whether the call is local; a local call's speed is
  // "LOCAL" whatever line 2 said (line 2 itself is still written back).
  SetPortFromName(ds.comPortName);
  if (ds.loginTime.empty()) SetLoginTimeToNow();
}

}  // namespace door
