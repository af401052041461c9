#include <cstdlib>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "support/text.h"

namespace door {

namespace {

constexpr std::string_view kUsersSysName = "USERS.SYS";

// The drop file's directory part (with its separator) for a USERS.SYS path:
// everything before its last nine characters. A path shorter than the name
// (which the name test never chooses) has no directory part.
std::string UsersSysDirectory() {
  const std::string& path = ds.dropFilePath;
  return path.size() >= kUsersSysName.size() ? path.substr(0, path.size() - kUsersSysName.size())
                                             : std::string();
}

}  // namespace

std::string PcboardSysPath() {
  if (ds.dropFileType == DropFileType::UsersSys) return UsersSysDirectory() + "PCBOARD.SYS";
  return ds.dropFilePath;
}

std::string PcboardDatPath() {
  if (const char* named = std::getenv("PCBDAT"); named != nullptr && *named != '\0') return named;
  if (ds.dropFileType == DropFileType::UsersSys) return UsersSysDirectory() + "PCBOARD.DAT";
  const std::string path = BlanksTrimmed(ds.dropFilePath);
  return path.substr(0, path.size() >= 3 ? path.size() - 3 : 0) + "DAT";
}

std::string CallerLogPath() {
  if (ds.nodeNumber > 0) return ds.callerLogPath + std::to_string(ds.nodeNumber);
  return ds.callerLogPath;
}

}  // namespace door
