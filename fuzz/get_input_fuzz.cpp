// The caller's byte stream into GetInput, in both cursor-key modes: the
// answer is never longer than the maximum length, holds only characters the
// door accepts, is a cursor word only in cursor-key mode, and the tracked
// cursor stays on the caller's screen. The line table of wrapped lines is a
// checked array in this build, so a store outside it stops the run.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "fuzz_call.h"
#include "jmblin/input.h"

namespace door::fuzz {
namespace {

bool IsCursorWord(const std::string& s) {
  return s == "UP" || s == "DOWN" || s == "LEFT" || s == "RIGHT";
}

}  // namespace
}  // namespace door::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door;
  using namespace door::fuzz;
  FuzzedDataProvider in(data, size);
  const bool cursorKeys = in.ConsumeBool();
  const bool echo = in.ConsumeBool();
  const bool fossil = in.ConsumeBool();
  const auto autoReturn = static_cast<int16_t>(in.ConsumeIntegralInRange<int>(0, 2));
  const auto maxLen = static_cast<int16_t>(in.ConsumeIntegralInRange<int>(-1, 300));
  const auto startCol = static_cast<int16_t>(in.ConsumeIntegralInRange<int>(1, 80));
  const std::string bytes = in.ConsumeRemainingBytesAsString();

  FreshCall();
  TestLink& link = RemoteCaller(true);
  link.incoming = bytes;
  ds.cursorKeyMode = cursorKeys ? 1 : 0;
  ds.useFossil = fossil ? 1 : 0;
  ds.cursorCol = startCol;
  // A time-out ends an input that never sees ENTER, so every run ends.
  const RunResult result = Run([&] {
    GetInput(maxLen, 5, 10, 0, autoReturn, "", 11, 0, 0, 0, echo ? 1 : 0);
  });
  FUZZ_CHECK(result.how == Ended::Returned);
  FUZZ_CHECK(ds.cursorRow >= 1 && ds.cursorRow <= 23);
  FUZZ_CHECK(ds.cursorCol >= 1 && ds.cursorCol <= 80);

  const std::string& answer = ds.lastInput;
  if (answer == "-1") return 0;
  // In cursor-key mode H, P, K and M are cursor keys, so a word is one; in
  // the other mode a caller may type the same letters as text.
  if (cursorKeys && IsCursorWord(answer)) return 0;
  if (maxLen > 0 && autoReturn != 2) FUZZ_CHECK(answer.size() <= static_cast<size_t>(maxLen));
  for (char ch : answer) {
    const auto byte = static_cast<uint8_t>(ch);
    FUZZ_CHECK(byte >= 32 && byte < 127);  // DEL erases, it is no character
    if (cursorKeys) FUZZ_CHECK(ch != 'H' && ch != 'P' && ch != 'K' && ch != 'M');
    if (fossil) FUZZ_CHECK(ch != '*');
  }
  return 0;
}
