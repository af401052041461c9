#include <cstddef>

#include "base/door_state.h"
#include "getsys/door_sys_table.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

// The BBS ends the file where a directory path is missing: without line 33
// nothing follows line 32, and without line 34 nothing follows line 33.
size_t DoorSysLineCount() {
  if (ds.mainDirPath.empty()) return 32;
  if (ds.genDirPath.empty()) return 33;
  return kDoorSysLines;
}

void WriteDoorSys() {
  TrapScope trap(loc::kDoorSysWriter);
  WriteDropLines(ds.dropFilePath, WriteTableLines(kDoorSys, DoorSysLineCount()));
}

}  // namespace door
