#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/door_error.h"
#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "getsys/pcboard_sys_table.h"
#include "getsys/record_fields.h"
#include "getsys/users_file_table.h"
#include "putsys/pcboard_writes.h"
#include "support/error_numbers.h"
#include "support/failure.h"
#include "support/record_file.h"

namespace door {

namespace {

// The caller's name leads the users-file record: it tells whose record
// stands at a record number.
constexpr size_t kUsersFileNameWidth = 25;

// A record left alone is no failure of the call: the sysop learns of it from
// the error file, and the rest of the write-back goes on. An error file that
// cannot be written must not turn it into one either.
void ReportUsersFileRecordLeftAlone(const std::string& why) {
  const std::string line = ErrorLineTrapForm(NumberOf(ErrorNumber::BadRecordNumber),
                                             CurrentLocation()) +
                           ": users file " + ds.usersFilePath + " record " +
                           std::to_string(ds.userRecord) + " " + why + "; not written";
  try {
    AppendErrorLine(line);
  } catch (...) {
  }
}

// Stores into now the users-file fields that this call changed: each field
// the door writes whose value, stored into the record as read at start-up,
// differs from what was read there. A field the call left alone keeps what
// the file holds now, so a sysop's edit of it during the call (a raised
// security level, a new comment) stays; a field both changed gets the door's
// value.
void StoreChangedUsersFileFields(std::span<const uint8_t> atStart, std::span<uint8_t> now) {
  std::array<uint8_t, kUsersFileLength> door{};
  std::copy(atStart.begin(), atStart.end(), door.begin());
  WriteRecordFields(kUsersFile, door, ds.dropFileType);
  for (const RecordField& row : kUsersFile) {
    if (!Serves(row.writtenBy, ds.dropFileType)) continue;
    const auto field = std::span<const uint8_t>(door).subspan(row.offset, row.width);
    if (!std::equal(field.begin(), field.end(), atStart.begin() + row.offset))
      std::copy(field.begin(), field.end(), now.begin() + row.offset);
  }
}

}  // namespace

// The record is taken again under the lock, as the file holds it now: the
// BBS may have packed the users file during the call (another caller at this
// number now, or the file shorter), and the sysop may have changed the
// caller's own record. Only a record that still carries the name read at
// start-up is the caller's; into it go the door's fields that the call
// changed and nothing else.
void WriteUsersFileRecord() {
  std::string refused;
  const std::array<uint8_t, kUsersFileLength> atStart = ds.usersFileRecord;
  RewriteRecordLocked(ds.usersFilePath, ds.userRecord, ds.usersFileRecord,
                      [&](std::span<uint8_t> now, size_t held) {
                        if (held < now.size()) {
                          refused = "is past the end of the file";
                          return false;
                        }
                        if (!std::equal(atStart.begin(), atStart.begin() + kUsersFileNameWidth,
                                        now.begin())) {
                          refused = "is not the caller's any more";
                          return false;
                        }
                        StoreChangedUsersFileFields(atStart, now);
                        return true;
                      });
  if (!refused.empty()) ReportUsersFileRecordLeftAlone(refused);
}

// PCBOARD.SYS as it is now, with the door's fields stored: whatever the BBS
// changed in it meanwhile stays. Bytes the file no longer holds come from the
// record read at start-up.
void WritePcboardSysRecord() {
  RewriteRecordLocked(PcboardSysPath(), 1, ds.pcboardSysRecord,
                      [](std::span<uint8_t> now, size_t) {
                        WriteRecordFields(kPcboardSys, now, ds.dropFileType);
                        return true;
                      });
}

void WriteLogOffRecord() {
  std::array<uint8_t, kPcboardSysLength> fresh;
  fresh.fill(' ');
  WriteRecordFields(kPcboardSysLogOffFields, fresh, ds.dropFileType);
  WriteRecordLocked(PcboardSysPath(), 1, fresh);
}

}  // namespace door
