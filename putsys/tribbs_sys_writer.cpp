/*
 * Rewrites the drop file through the kTribbsSys table, with the full line count every time.
 */
#include "base/door_state.h"
#include "getsys/tribbs_sys_table.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

void WriteTribbsSys() {
  TrapScope trap(loc::kTribbsSysWriter);
  WriteDropLines(ds.dropFilePath, WriteTableLines(kTribbsSys, kTribbsSysLines));
}

}  // namespace door
