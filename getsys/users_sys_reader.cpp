#include <span>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "getsys/pcboard_files.h"
#include "getsys/pcboard_start.h"
#include "getsys/pcboard_sys_table.h"
#include "getsys/users_sys_table.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/record_file.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// USERS.SYS comes with no caller data of its own for the link: without a
// whole PCBOARD.SYS beside it the door cannot run the call, and says so.
[[noreturn]] void PcboardSysUnreadable() {
  LocalBeep();
  LocalWrite("Error reading PCBOARD.SYS");
  DelayOrKey(4);
  SetExitCodeValue(0);
  EndProgram();
}

// The short record first; its version word says whether the record is the
// long one, which is then read whole.
void ReadUsersSysRecord(TrapScope& trap) {
  trap.At(loc::kUsersSysRecord);
  const std::span<uint8_t> record(ds.usersSysRecord);
  ReadRecordOrFail(ds.dropFilePath, 1, record.first(kUsersSysShortLength));
  ds.usersSysRecordLength = static_cast<int16_t>(kUsersSysShortLength);
  ReadRecordFields(kUsersSys, record.first(kUsersSysShortLength), ds.dropFileType);
  if (ds.usersSysVersion < kUsersSysLongVersion) return;

  trap.At(loc::kUsersSysLongRecord);
  ReadRecordOrFail(ds.dropFilePath, 1, record.first(kUsersSysLongLength));
  ds.usersSysRecordLength = static_cast<int16_t>(kUsersSysLongLength);
  ReadRecordFields(kUsersSys, record.first(kUsersSysLongLength), ds.dropFileType);
}

}  // namespace

void ReadUsersSys() {
  TrapScope trap(loc::kUsersSysReader);
  ds.dropFileType = DropFileType::UsersSys;
  const std::string pcboardSys = PcboardSysPath();
  if (!RecordFileReadable(pcboardSys, kPcboardSysLength)) PcboardSysUnreadable();
  ReadPcboardStart(trap, pcboardSys, loc::kUsersSysUsersFile);
  ReadUsersSysRecord(trap);
}

}  // namespace door
