#include <cstdint>
#include <string>

#include "base/door_error.h"
#include "console/console.h"
#include "getsys/drop_files.h"
#include "support/dos_services.h"

namespace door {

void CheckDropFile(const std::string& path, int16_t location) {
  if (FileCanOpen(path) != 0) return;
  LocalClearScreen();
  LocalBeep();
  LocalColor(12, 0);
  LocalGotoXY(19, 20);
  LocalWrite("Error reading System File!!");
  DelayOrKey(4);
  DoorError(ErrorNumber::FileNotFound, location);
}

}  // namespace door
