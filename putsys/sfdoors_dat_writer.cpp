#include <cstddef>

#include "getsys/sfdoors_dat_table.h"
#include "base/door_state.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

// Line 33 is written only when the BBS gave one; otherwise the file ends
// after line 32, as it came.
void WriteSfdoorsDat() {
  TrapScope trap(loc::kSfdoorsDatWriter);
  const size_t count = ReadsBackAsLastLine(ds.optionalLastLine) ? kSfdoorsDatLines : kSfdoorsDatLines - 1;
  WriteDropLines(ds.dropFilePath, WriteTableLines(kSfdoorsDat, count));
}

}  // namespace door
