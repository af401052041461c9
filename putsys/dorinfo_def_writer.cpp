#include <cstddef>
#include <string>
#include <vector>

#include "getsys/dorinfo_def_table.h"
#include "base/door_state.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

namespace {

// Line 13 is written only when the BBS gave one; otherwise the file ends
// after line 12, as it came.
size_t DorinfoDefLineCount(const std::vector<std::string>& lines) {
  return lines.size() < kDorinfoDefLines || lines[kDorinfoDefLines - 1].empty() ? kDorinfoDefLines - 1
                                                                                : kDorinfoDefLines;
}

}  // namespace

void WriteDorinfoDef() {
  TrapScope trap(loc::kDorinfoDefWriter);
  WriteSettledDropLines(ds.dropFilePath, WriteTableLines(kDorinfoDef, kDorinfoDefLines), /*trim=*/true,
                        DorinfoDefLineCount);
}

}  // namespace door
