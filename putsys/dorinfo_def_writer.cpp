#include <cstddef>

#include "getsys/dorinfo_def_table.h"
#include "base/door_state.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

// Line 13 is written only when the BBS gave one; otherwise the file ends
// after line 12, as it came.
void WriteDorinfoDef() {
  TrapScope trap(loc::kDorinfoDefWriter);
  const size_t count = ReadsBackAsLastLine(ds.optionalLastLine) ? kDorinfoDefLines : kDorinfoDefLines - 1;
  WriteDropLines(ds.dropFilePath, WriteTableLines(kDorinfoDef, count));
}

}  // namespace door
