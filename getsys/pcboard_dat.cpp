#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/pcboard_files.h"
#include "support/failure.h"
#include "support/files.h"

namespace door {

namespace {

constexpr size_t kUsersFileLine = 29;
constexpr size_t kCallerLogLine = 30;

}  // namespace

// The BBS's own file: its lines are paths that are used as they stand. It
// is read within the same bounds as a drop file (a regular file of at most
// 1 MiB), so a device named by PCBDAT is never read without end. Line
// 78 (a -1/0 switch) is read past like every other line and acted on by
// nothing; reading stops after line 119, which must be there.
void ReadPcboardDat() {
  const std::vector<std::string> lines =
      SplitLines(ReadRegularFileOrFail(PcboardDatPath(), kMaxDropFileBytes), kPcboardDatLines);
  if (lines.size() < kPcboardDatLines) Fail(ErrorNumber::InputPastEnd);
  ds.usersFilePath = lines[kUsersFileLine - 1];
  ds.callerLogPath = lines[kCallerLogLine - 1];
}

}  // namespace door
