/*
 * Rewrites the drop file through its table; WriteDropFile sets the log-off flag before calling
 * this.
 */
#include "base/door_state.h"
#include "getsys/userinfo_dat_table.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

void WriteUserinfoDat() {
  TrapScope trap(loc::kUserinfoDatWriter);
  WriteDropLines(ds.dropFilePath, WriteTableLines(kUserinfoDat, kUserinfoDatLines));
}

}  // namespace door
