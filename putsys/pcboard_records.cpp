#include <array>
#include <cstdint>
#include <span>

#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "getsys/pcboard_sys_table.h"
#include "getsys/users_file_table.h"
#include "putsys/pcboard_writes.h"
#include "support/record_file.h"

namespace door {

void WriteUsersFileRecord() {
  WriteRecordFields(kUsersFile, ds.usersFileRecord, ds.dropFileType);
  WriteRecordLocked(ds.usersFilePath, ds.userRecord, ds.usersFileRecord);
}

void WritePcboardSysRecord() {
  WriteRecordFields(kPcboardSys, ds.pcboardSysRecord, ds.dropFileType);
  WriteRecordLocked(PcboardSysPath(), 1, ds.pcboardSysRecord);
}

void WriteLogOffRecord() {
  std::array<uint8_t, kPcboardSysLength> fresh;
  fresh.fill(' ');
  WriteRecordFields(kPcboardSysLogOffFields, fresh, ds.dropFileType);
  WriteRecordLocked(PcboardSysPath(), 1, fresh);
}

}  // namespace door
