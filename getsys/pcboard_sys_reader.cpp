#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/pcboard_files.h"
#include "getsys/pcboard_sys_table.h"
#include "getsys/pcboard_start.h"
#include "getsys/users_file_table.h"
#include "support/failure.h"
#include "support/record_file.h"
#include "support/trap_locations.h"

namespace door {

void ReadPcboardSys() {
  TrapScope trap(loc::kPcboardSysReader);
  ds.dropFileType = DropFileType::PcboardSys;
  CheckDropFile(ds.dropFilePath, loc::kPcboardSysReader);
  ReadRecordOrFail(ds.dropFilePath, 1, ds.pcboardSysRecord);
  ReadRecordFields(kPcboardSys, ds.pcboardSysRecord, ds.dropFileType);
  EndIfNoCaller();

  trap.At(loc::kPcboardDat);
  ReadPcboardDat();

  trap.At(loc::kPcboardUsersFileReader);
  ReadUsersFileRecord();
}

}  // namespace door
