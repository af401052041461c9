#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "dropfile/drop_registry.h"
#include "support/dos_services.h"
#include "support/failure.h"

namespace door {

// The one answer for a drop-file format this build cannot read: the sysop
// learns which file to configure instead, and the door ends before it has
// told the caller anything, leaving the BBS's drop file untouched.
void FormatNotBuilt(DropFileType type) {
  ds.dropFileType = type;
  const DropFormat* row = DropFormatFor(type);
  const std::string name = row ? std::string(row->shown) : std::string();
  LocalBeep();
  LocalWrite("\r\n");
  LocalWrite("This door cannot read " + name + " drop files yet.\r\n");
  LocalWrite("Configure a DOOR.SYS drop file instead.\r\n");
  Delay(3);
  SetExitCodeValue(0);
  throw DoorEnd{0};
}

void WriterNotBuilt() { ShowWriteBackError(); }

}  // namespace door
