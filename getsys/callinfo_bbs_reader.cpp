#include <string>
#include <vector>

#include "getsys/callinfo_bbs_table.h"
#include "getsys/drop_files.h"
#include "base/door_state.h"
#include "support/failure.h"

namespace door {

void ReadCallinfoBbs() {
  TrapScope trap(loc::kCallinfoBbsReader);
  ds.dropFileType = DropFileType::CallinfoBbs;
  CheckDropFile(ds.dropFilePath, loc::kCallinfoBbsReader);
  const std::vector<std::string> lines = ReadDropLines(ds.dropFilePath, kCallinfoBbsLines);
  // Node 1 unless line 35 names one.
  ds.nodeNumber = 1;
  ReadTableLines(kCallinfoBbs, lines);
  ds.screenDisplay = -1;
}

}  // namespace door
