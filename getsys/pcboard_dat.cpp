#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "support/failure.h"
#include "support/files.h"

namespace door {

namespace {

constexpr int16_t kInputPastEnd = 62;
constexpr size_t kUsersFileLine = 29;
constexpr size_t kCallerLogLine = 30;

}  // namespace

// The BBS's own file: its lines are paths that are used as they stand. Line
// 78 (a -1/0 switch) is read past like every other line and acted on by
// nothing; reading stops after line 119, which must be there.
void ReadPcboardDat() {
  const std::vector<std::string> lines =
      SplitLines(ReadFileOrFail(PcboardDatPath()), kPcboardDatLines);
  if (lines.size() < kPcboardDatLines) Fail(kInputPastEnd);
  ds.usersFilePath = lines[kUsersFileLine - 1];
  ds.callerLogPath = lines[kCallerLogLine - 1];
}

}  // namespace door
