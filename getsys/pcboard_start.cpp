/*
 * Fills ds in three dependent steps, moving the caller's trap to each step's location so that a
 * failure is reported where it happened.
 */
#include "getsys/pcboard_start.h"

#include <string>

#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "getsys/pcboard_sys_table.h"
#include "getsys/users_file_table.h"
#include "support/failure.h"
#include "support/record_file.h"
#include "support/trap_locations.h"

namespace door {

void ReadPcboardStart(TrapScope& trap, const std::string& pcboardSys, int16_t usersFileLocation) {
  ReadRecordOrFail(pcboardSys, 1, ds.pcboardSysRecord);
  ReadRecordFields(kPcboardSys, ds.pcboardSysRecord, ds.dropFileType);
  // The speed is stored trimmed, so a field of blanks arrives here as empty.
  if (ds.connectSpeed.empty()) {
    SetExitCodeValue(0);
    EndProgram();
  }

  trap.At(loc::kPcboardDat);
  ReadPcboardDat();

  trap.At(usersFileLocation);
  // The path comes from ReadPcboardDat and the record number from the PCBOARD.SYS fields, so both
  // must be read first.
  ReadRecordOrFail(ds.usersFilePath, ds.userRecord, ds.usersFileRecord);
  ReadRecordFields(kUsersFile, ds.usersFileRecord, ds.dropFileType);
}

}  // namespace door
