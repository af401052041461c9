#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "getsys/drop_files.h"
#include "jmblin/door_state.h"
#include "support/dos_services.h"
#include "support/failure.h"

namespace door {

namespace {

// The one answer for a drop-file format this build cannot read: the sysop
// learns which file to configure instead, and the door ends before it has
// told the caller anything, leaving the BBS's drop file untouched.
[[noreturn]] void FormatNotSupported(int16_t dropFileType, std::string_view name) {
  ds.dropFileType = dropFileType;
  LocalBeep();
  LocalWrite("\r\n");
  LocalWrite("This door cannot read " + std::string(name) + " drop files yet.\r\n");
  LocalWrite("Configure a DOOR.SYS drop file instead.\r\n");
  Delay(3);
  SetExitCodeValue(0);
  throw DoorEnd{0};
}

}  // namespace

void ReadPcboardSys() { FormatNotSupported(1, "PCBOARD.SYS"); }
void ReadUsersSys() { FormatNotSupported(2, "USERS.SYS"); }
void ReadCallinfoBbs() { FormatNotSupported(4, "CALLINFO.BBS"); }
void ReadDorinfoDef() { FormatNotSupported(6, "DORINFOx.DEF"); }
void ReadSfdoorsDat() { FormatNotSupported(7, "SFDOORS.DAT"); }

}  // namespace door
