#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/tribbs_sys_table.h"
#include "support/failure.h"

namespace door {

void ReadTribbsSys() {
  TrapScope trap(loc::kTribbsSysReader);
  // Blanks kept; in line order, so line 14 may copy the connect speed that
  // line 13 set.
  ReadLineFile(DropFileType::TribbsSys, loc::kTribbsSysReader, kTribbsSys, /*trim=*/false);
  // What the file does not say: the caller is shown locally, logged on now,
  // and has no earlier call on record.
  ds.screenDisplay = -1;
  SetLoginTimeToNow();
  ds.timesOn = 1;
  ds.lastCallDate = "01-01-80";
}

}  // namespace door
