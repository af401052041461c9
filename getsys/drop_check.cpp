#include <cstdint>
#include <string>

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "getsys/drop_files.h"
#include "support/dos_services.h"
#include "support/files.h"

namespace door {

void CheckDropFile(const std::string& path, int16_t location) {
  // A device or FIFO named as the drop file (a symlink to /dev/zero, say)
  // would never end or never arrive: refused like a file that is missing,
  // and never opened (opening some devices has effects of its own).
  std::string problem = RegularFileProblem(path, kMaxDropFileBytes);
  if (problem.empty() && FileCanOpen(path) != 0) return;
  if (problem.empty()) problem = PathProblem(ResolvePath(path), 0) + "cannot be opened";
  if (!ds.dropFilePathContext.empty()) problem += " (" + ds.dropFilePathContext + ")";
  LocalClearScreen();
  LocalBeep();
  LocalColor(12, 0);
  LocalGotoXY(19, 20);
  LocalWrite("Error reading System File!!");
  DelayOrKey(4);
  DoorError(ErrorNumber::FileNotFound, location, problem);
}

}  // namespace door
