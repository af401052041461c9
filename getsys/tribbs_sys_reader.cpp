#include <string>
#include <vector>

#include "getsys/drop_files.h"
#include "getsys/tribbs_sys_table.h"
#include "base/door_state.h"
#include "support/failure.h"

namespace door {

void ReadTribbsSys() {
  TrapScope trap(loc::kTribbsSysReader);
  ds.dropFileType = DropFileType::TribbsSys;
  CheckDropFile(ds.dropFilePath, loc::kTribbsSysReader);
  const std::vector<std::string> lines =
      ReadDropLines(ds.dropFilePath, kTribbsSysLines, /*trim=*/false);
  // In line order: line 14 may copy the connect speed that line 13 set.
  ReadTableLines(kTribbsSys, lines);
  // What the file does not say: the caller is shown locally, logged on now,
  // and has no earlier call on record.
  ds.screenDisplay = -1;
  SetLoginTimeToNow();
  ds.timesOn = 1;
  ds.lastCallDate = "01-01-80";
}

}  // namespace door
