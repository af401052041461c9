#include <string>
#include <vector>

#include "getsys/callinfo_bbs_table.h"
#include "getsys/drop_files.h"
#include "jmblin/door_state.h"
#include "support/failure.h"

namespace door {

void ReadCallinfoBbs() {
  TrapScope trap(kCallinfoBbsLocation);
  ds.dropFileType = 4;
  CheckDropFile(ds.dropFilePath, kCallinfoBbsLocation);
  const std::vector<std::string> lines = ReadDropLines(ds.dropFilePath, kCallinfoBbsLines);
  // Node 1 unless line 35 names one.
  ds.nodeNumber = 1;
  ReadTableLines(kCallinfoBbs, lines);
  ds.screenDisplay = -1;
}

}  // namespace door
