#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/door_sys_table.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

// The BBS ends the file where a directory path is missing: without line 33
// nothing follows line 32, and without line 34 nothing follows line 33. A
// board that wrote more lines than that (blank paths, then lines 35 to 52,
// as some Unix boards write it) gets them all back: the write-back never
// drops a line the board wrote.
size_t DoorSysLineCount(const std::vector<std::string>& lines) {
  size_t byPaths = kDoorSysLines;
  if (lines.size() < 33 || lines[32].empty()) {
    byPaths = 32;
  } else if (lines.size() < 34 || lines[33].empty()) {
    byPaths = 33;
  }
  const size_t read = ds.dropFileLines > 0 ? static_cast<size_t>(ds.dropFileLines) : 0;
  return std::min(std::max(byPaths, read), kDoorSysLines);
}

void WriteDoorSys() {
  TrapScope trap(loc::kDoorSysWriter);
  WriteSettledDropLines(ds.dropFilePath, WriteTableLines(kDoorSys, kDoorSysLines), /*trim=*/true,
                        DoorSysLineCount);
}

}  // namespace door
