#include "getsys/tribbs_sys_table.h"
#include "jmblin/door_state.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

void WriteTribbsSys() {
  TrapScope trap(kTribbsSysWriterLocation);
  WriteDropLines(ds.dropFilePath, WriteTableLines(kTribbsSys, kTribbsSysLines));
}

}  // namespace door
