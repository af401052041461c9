// Start-up on arbitrary configuration files: it goes on, or ends with the
// configuration error or a trapped failure ("Input Past End" for a file of
// fewer than four lines, "File not found" for a drop file that is not
// there, "Overflow" for a port or node number too large); when it goes on, the names it took are single lines, trimmed of blanks, and
// the drop file it read is the one the first line names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "fuzz_call.h"
#include "jmblin/door_init.h"
#include "support/command_tail.h"
#include "support/files.h"

namespace door::fuzz {
namespace {

constexpr std::string_view kDoorSys =
    "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nN\r\nN\r\nJOHN Q PUBLIC\r\n"
    "ANYTOWN, ST\r\n555-555-0100\r\n555-555-0101\r\nSECRET\r\n100\r\n12\r\n12/20/94\r\n"
    "3600\r\n60\r\nGR\r\n23\r\nN\r\n1,2,3\r\n1\r\n12/31/99\r\n42\r\nZ\r\n5\r\n10\r\n0\r\n";

bool IsTrimmedLine(const std::string& s) {
  // A lone CR is part of a line (CR LF and LF end one).
  if (s.find('\n') != std::string::npos) return false;
  return s.empty() || (s.front() != ' ' && s.back() != ' ');
}

bool HasLowerCase(const std::string& s) {
  for (char ch : s)
    if (ch >= 'a' && ch <= 'z') return true;
  return false;
}

}  // namespace
}  // namespace door::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The drop-file path's placeholders expand to nothing.
  for (const char* name : {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "IRQ"}) unsetenv(name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door;
  using namespace door::fuzz;
  const std::string_view config(reinterpret_cast<const char*>(data), size);
  // The drop file stays inside the target's own directory.
  const std::string_view first = config.substr(0, config.find('\n'));
  if (first.find_first_of("/\\") != std::string_view::npos) return 0;

  FreshCall();
  // Nearly every input is a configuration error, which leaves a line in the
  // error file: the file goes with each input, so a long run does not fill
  // the disk or slow down on it.
  RemoveFile("JMBLIN.ERR");
  WriteBytes("kivo.cfg", config);
  WriteBytes("DOOR.SYS", kDoorSys);
  UseTestLink();
  SetCommandTail("kivo.cfg");
  const RunResult result = Run(DoorInit);
  if (result.how == Ended::Failed) {
    // 6: a port or node number (GTUSER.BBS) too large for its field.
    FUZZ_CHECK(result.errorNumber == 62 || result.errorNumber == 53 || result.errorNumber == 6);
    return 0;
  }
  if (result.how == Ended::EndedCall) return 0;

  FUZZ_CHECK(IsTrimmedLine(ds.bbsName));
  FUZZ_CHECK(IsTrimmedLine(ds.sysopFirstName));
  FUZZ_CHECK(IsTrimmedLine(ds.sysopLastName));
  FUZZ_CHECK(!HasLowerCase(ds.dropFilePath));
  if (ds.dropFileType == DropFileType::DoorSys) FUZZ_CHECK(ds.userName == "JOHN Q PUBLIC");
  return 0;
}
