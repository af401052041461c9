/*
 * Starts a session from PCBOARD.SYS; dropFileType is set before the shared start because both the
 * choice of table rows and the PCBOARD.DAT path depend on it.
 */
#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/pcboard_files.h"
#include "getsys/pcboard_start.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

void ReadPcboardSys() {
  TrapScope trap(loc::kPcboardSysReader);
  ds.dropFileType = DropFileType::PcboardSys;
  CheckDropFile(ds.dropFilePath, loc::kPcboardSysReader);
  ReadPcboardStart(trap, ds.dropFilePath, loc::kPcboardUsersFileReader);
}

}  // namespace door
