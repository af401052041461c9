#include "getsys/pcboard_start.h"

#include "base/door_state.h"
#include "getsys/users_file_table.h"
#include "support/failure.h"
#include "support/record_file.h"

namespace door {

void EndIfNoCaller() {
  if (!ds.connectSpeed.empty()) return;
  SetExitCodeValue(0);
  EndProgram();
}

void ReadUsersFileRecord() {
  ReadRecordOrFail(ds.usersFilePath, ds.userRecord, ds.usersFileRecord);
  ReadRecordFields(kUsersFile, ds.usersFileRecord, ds.dropFileType);
}

}  // namespace door
