#include <string>
#include <vector>

#include "getsys/drop_files.h"
#include "getsys/userinfo_dat_table.h"
#include "base/door_state.h"
#include "support/failure.h"

namespace door {

// Start-up has read the DOOR.SYS of the same directory already; every line
// read here replaces what that file gave.
void ReadUserinfoDat() {
  TrapScope trap(loc::kUserinfoDatReader);
  ds.dropFileType = DropFileType::UserinfoDat;
  CheckDropFile(ds.dropFilePath, loc::kUserinfoDatReader);
  const std::vector<std::string> lines = ReadDropLines(ds.dropFilePath, kUserinfoDatLines);
  ReadTableLines(kUserinfoDat, lines);
}

}  // namespace door
