// The DOOR32.SYS reader on arbitrary files: it answers with a record or a
// trapped Overflow, never anything else; the comm type alone decides the
// link (a socket only for comm type 2, a local call for anything but 1 and
// 2); the speed is a number's text or "LOCAL", so a damaged line never turns
// a remote call local; and the file is never written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "fuzz_call.h"
#include "dropfile/drop_registry.h"

namespace {

bool NumberText(const std::string& s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] >= '0' && s[i] <= '9') && !(i == 0 && s[i] == '-')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door;
  using namespace door::fuzz;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  FreshCall();
  WriteBytes("door32.sys", file);
  ds.dropFilePath = "DOOR32.SYS";
  const RunResult result = Run([] { ReadDropFileAs(DropFileType::Door32Sys); });
  FUZZ_CHECK(ReadBytes("door32.sys") == file);
  if (result.how == Ended::Failed) {
    FUZZ_CHECK(result.errorNumber == 6);
    return 0;
  }
  FUZZ_CHECK(result.how == Ended::Returned);
  FUZZ_CHECK(ds.dropFileType == DropFileType::Door32Sys);
  const int16_t comm = ds.door32CommType;
  FUZZ_CHECK((ds.socketCall == 1) == (comm == 2));
  FUZZ_CHECK((ds.localMode == 1) == (comm != 1 && comm != 2));
  if (comm == 1 || comm == 2) {
    FUZZ_CHECK(NumberText(ds.connectSpeed));
  } else {
    FUZZ_CHECK(ds.connectSpeed == "LOCAL");
  }
  FUZZ_CHECK(ds.comPort >= 0);
  FUZZ_CHECK(ds.ansiDetected == 0 || ds.ansiDetected == -1);
  return 0;
}
