#include <string>
#include <string_view>
#include <vector>

#include "getsys/dorinfo_def_table.h"
#include "getsys/drop_files.h"
#include "base/door_state.h"
#include "support/failure.h"

namespace door {

namespace {

// The node is the digit in the name: the 8th of the last 12 characters, the
// 1 of DORINFO1.DEF (and the 2 of DORINFO12.DEF). A name without a digit
// there, or a path too short to have that character, is node 1.
int16_t NodeFromName(std::string_view path) {
  const size_t from = path.size() > 12 ? path.size() - 12 : 0;
  const size_t at = from + 7;
  const int16_t node = at < path.size() ? NumericValue16(path.substr(at, 1)) : int16_t{0};
  return node < 1 ? int16_t{1} : node;
}

}  // namespace

void ReadDorinfoDef() {
  TrapScope trap(loc::kDorinfoDefReader);
  ds.dropFileType = DropFileType::DorinfoDef;
  CheckDropFile(ds.dropFilePath, loc::kDorinfoDefReader);
  const std::vector<std::string> lines = ReadDropLines(ds.dropFilePath, kDorinfoDefLines);
  ReadTableLines(kDorinfoDef, lines);
  // Line 4 decides after line 5 has given the speed, so that a local port
  // makes the speed "LOCAL" whatever the baud line said.
  SetPortFromName(ds.comPortName);
  if (ds.comPort != 0) ds.localMode = 0;

  // What the file does not carry.
  ds.userName = ds.firstName + " " + ds.lastName;
  ds.nodeNumber = NodeFromName(ds.dropFilePath);
  ds.screenDisplay = -1;
  ds.lockedSpeed = ds.connectSpeed;
  SetLoginTimeToNow();
  ds.timesOn = 1;
  ds.lastCallDate = "01-01-80";
}

}  // namespace door
