#include <span>

#include "base/door_state.h"
#include "getsys/users_sys_table.h"
#include "putsys/drop_writers.h"
#include "putsys/pcboard_writes.h"
#include "support/failure.h"
#include "support/record_file.h"
#include "support/trap_locations.h"

namespace door {

// As for type 1, the users file first and then the PCBOARD.SYS beside the
// drop file, but a caller-log entry only for a remote call; USERS.SYS itself
// is written back either way, with the record length it was read with.
void WriteUsersSys() {
  TrapScope trap(loc::kUsersFileWriter);
  WriteUsersFileAndPcboardSys(trap, /*logCaller=*/ds.localMode == 0);

  trap.At(loc::kUsersSysWriter);
  const size_t length = static_cast<size_t>(ds.usersSysRecordLength);
  // The reader leaves one of the two lengths; anything else means no record
  // was read, and nothing must be written over the BBS's file.
  if (length != kUsersSysShortLength && length != kUsersSysLongLength)
    Fail(ErrorNumber::IllegalFunctionCall);
  // USERS.SYS as it is now, with the door's fields stored (bytes the file no
  // longer holds from the record read at start-up).
  const std::span<uint8_t> record = std::span<uint8_t>(ds.usersSysRecord).first(length);
  RewriteRecordLocked(ds.dropFilePath, 1, record, [](std::span<uint8_t> now, size_t) {
    WriteRecordFields(kUsersSys, now, ds.dropFileType);
    return true;
  });
}

}  // namespace door
