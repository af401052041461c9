#include <string>
#include <vector>

#include "getsys/drop_files.h"
#include "getsys/sfdoors_dat_table.h"
#include "base/door_state.h"
#include "support/dos_services.h"
#include "support/failure.h"

namespace door {

namespace {

// What the file does not carry, set before it is read: the call counts from
// now, and its last call is today.
void SupplyMissingValues() {
  ds.screenDisplay = -1;
  const std::string today = DateText();  // mm-dd-yyyy
  ds.lastCallDate = today.substr(0, 6) + today.substr(today.size() - 2);
  SetLoginTimeToNow();
  ds.timesOn = 1;
}

}  // namespace

void ReadSfdoorsDat() {
  TrapScope trap(loc::kSfdoorsDatReader);
  ds.dropFileType = DropFileType::SfdoorsDat;
  SupplyMissingValues();
  CheckDropFile(ds.dropFilePath, loc::kSfdoorsDatReader);
  const std::vector<std::string> lines = ReadDropLines(ds.dropFilePath, kSfdoorsDatLines);
  ReadTableLines(kSfdoorsDat, lines);
}

}  // namespace door
