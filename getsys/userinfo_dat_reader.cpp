#include <string>
#include <vector>

#include "getsys/drop_files.h"
#include "getsys/userinfo_dat_table.h"
#include "jmblin/door_state.h"
#include "support/failure.h"

namespace door {

// Start-up has read the DOOR.SYS of the same directory already; every line
// read here replaces what that file gave.
void ReadUserinfoDat() {
  TrapScope trap(kUserinfoDatLocation);
  ds.dropFileType = 8;
  CheckDropFile(ds.dropFilePath, kUserinfoDatLocation);
  const std::vector<std::string> lines = ReadDropLines(ds.dropFilePath, kUserinfoDatLines);
  ReadTableLines(kUserinfoDat, lines);
}

}  // namespace door
