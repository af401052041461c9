#include <cstddef>
#include <string>
#include <vector>

#include "getsys/sfdoors_dat_table.h"
#include "base/door_state.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door {

namespace {

// Line 33 is written only when the BBS gave one; otherwise the file ends
// after line 32, as it came.
size_t SfdoorsDatLineCount(const std::vector<std::string>& lines) {
  return lines.size() < kSfdoorsDatLines || lines[kSfdoorsDatLines - 1].empty() ? kSfdoorsDatLines - 1
                                                                                : kSfdoorsDatLines;
}

}  // namespace

void WriteSfdoorsDat() {
  TrapScope trap(loc::kSfdoorsDatWriter);
  WriteSettledDropLines(ds.dropFilePath, WriteTableLines(kSfdoorsDat, kSfdoorsDatLines), /*trim=*/true,
                        SfdoorsDatLineCount);
}

}  // namespace door
