#include <cstddef>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/door_sys_table.h"
#include "getsys/drop_files.h"
#include "support/failure.h"

namespace door {

void ReadDoorSys() {
  TrapScope trap(loc::kDoorSysReader);
  ds.dropFileType = DropFileType::DoorSys;
  CheckDropFile(ds.dropFilePath, loc::kDoorSysReader);
  size_t present = 0;
  const std::vector<std::string> lines =
      ReadDropLines(ds.dropFilePath, kDoorSysLines, true, &present);
  ds.dropFileLines = static_cast<int16_t>(present);
  ReadTableLines(kDoorSys, lines);
  // Line 1 decides whether the call is local; a local call's speed is
  // "LOCAL" whatever line 2 said (line 2 itself is still written back).
  SetPortFromName(ds.comPortName);
  if (ds.loginTime.empty()) SetLoginTimeToNow();
}

}  // namespace door
