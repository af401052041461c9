#include <cstdint>
#include <string>
#include <utility>

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "getsys/drop_files.h"
#include "support/dos_services.h"
#include "support/files.h"

namespace door {

namespace {

// A drop file that cannot be read: the sysop's screen says so, and the
// door ends with the reason in the error file.
[[noreturn]] void DropFileUnusable(std::string problem, int16_t location) {
  if (!ds.dropFilePathContext.empty()) problem += " (" + ds.dropFilePathContext + ")";
  LocalClearScreen();
  LocalBeep();
  LocalColor(12, 0);
  LocalGotoXY(19, 20);
  LocalWrite("Error reading System File!!");
  DelayOrKey(4);
  DoorError(ErrorNumber::FileNotFound, location, problem);
}

}  // namespace

void CheckDropFile(const std::string& path, int16_t location) {
  // A device or FIFO named as the drop file (a symlink to /dev/zero, say)
  // would never end or never arrive: refused like a file that is missing,
  // and never opened (opening some devices has effects of its own).
  std::string problem = RegularFileProblem(path, kMaxDropFileBytes);
  if (problem.empty() && FileCanOpen(path) != 0) return;
  if (problem.empty()) problem = PathProblem(ResolvePath(path), 0) + "cannot be opened";
  DropFileUnusable(std::move(problem), location);
}

std::string ReadCheckedDropFile(const std::string& path, int16_t location) {
  std::string problem;
  if (auto text = ReadRegularFileIfUsable(path, kMaxDropFileBytes, problem)) return std::move(*text);
  DropFileUnusable(std::move(problem), location);
}

}  // namespace door
