#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/userinfo_dat_table.h"
#include "support/failure.h"

namespace door {

// Start-up has read the DOOR.SYS of the same directory already; every line
// read here replaces what that file gave.
void ReadUserinfoDat() {
  TrapScope trap(loc::kUserinfoDatReader);
  ReadLineFile(DropFileType::UserinfoDat, loc::kUserinfoDatReader, kUserinfoDat);
}

}  // namespace door
