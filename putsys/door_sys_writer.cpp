#include <cstddef>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/door_sys_table.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

// The BBS ends the file where a directory path is missing: without line 33
// nothing follows line 32, and without line 34 nothing follows line 33.
size_t DoorSysLineCount(const std::vector<std::string>& lines) {
  if (lines.size() < 33 || lines[32].empty()) return 32;
  if (lines.size() < 34 || lines[33].empty()) return 33;
  return kDoorSysLines;
}

void WriteDoorSys() {
  TrapScope trap(loc::kDoorSysWriter);
  WriteSettledDropLines(ds.dropFilePath, WriteTableLines(kDoorSys, kDoorSysLines), /*trim=*/true,
                        DoorSysLineCount);
}

}  // namespace door
