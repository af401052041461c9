#include "getsys/callinfo_bbs_table.h"
#include "base/door_state.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

// Always all 36 lines, however many the BBS wrote.
void WriteCallinfoBbs() {
  TrapScope trap(loc::kCallinfoBbsWriter);
  WriteDropLines(ds.dropFilePath, WriteTableLines(kCallinfoBbs, kCallinfoBbsLines));
}

}  // namespace door
