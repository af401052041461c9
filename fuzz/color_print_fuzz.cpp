// ColorPrint on hostile texts (a caller's name from a drop file can hold
// any byte, code characters and escape sequences included): the tracked
// cursor stays on the caller's screen; a caller without ANSI gets the plain
// form and nothing else; a text printed without codes reaches a colour
// caller whole, between the door's own sequences.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "display/color_print.h"
#include "fuzz_call.h"
#include "support/text.h"

namespace door::fuzz {
namespace {

// The text after the case conversion ColorPrint applies.
std::string Converted(std::string text, int16_t caseMode) {
  if (caseMode == 1) UpperCaseInPlace(text);
  if (caseMode == -1) LowerCaseInPlace(text);
  return text;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace
}  // namespace door::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door;
  using namespace door::fuzz;
  FuzzedDataProvider in(data, size);
  const bool ansi = in.ConsumeBool();
  const auto codes = static_cast<int16_t>(in.ConsumeBool());
  const auto caseMode = static_cast<int16_t>(in.ConsumeIntegralInRange<int>(-1, 1));
  const auto centre = static_cast<int16_t>(in.ConsumeBool());
  const auto newline = static_cast<int16_t>(in.ConsumeBool());
  const auto beep = static_cast<int16_t>(in.ConsumeBool());
  const auto blink = static_cast<int16_t>(in.ConsumeBool());
  const auto fg = in.ConsumeIntegral<int16_t>();
  const auto bg = in.ConsumeIntegral<int16_t>();
  const auto row = static_cast<int16_t>(in.ConsumeIntegralInRange<int>(-2, 30));
  const auto col = static_cast<int16_t>(in.ConsumeIntegralInRange<int>(-2, 90));
  std::string text = in.ConsumeRemainingBytesAsString();
  const std::string original = text;

  FreshCall();
  TestLink& link = RemoteCaller(ansi);
  const RunResult result = Run([&] {
    ColorPrint(text, fg, bg, blink, beep, row, col, newline, centre, caseMode, codes);
  });
  FUZZ_CHECK(result.how == Ended::Returned);
  FUZZ_CHECK(text == Converted(original, caseMode));
  FUZZ_CHECK(ds.cursorRow >= 1 && ds.cursorRow <= 23);
  FUZZ_CHECK(ds.cursorCol >= 1 && ds.cursorCol <= 80);

  const std::string plain = codes ? PlainForm(text) : text;
  FUZZ_CHECK(plain.size() <= text.size());
  if (!ansi) {
    std::string expected = plain + (beep ? "\a" : "");
    FUZZ_CHECK(StartsWith(link.sent, expected));
    const std::string rest = link.sent.substr(expected.size());
    FUZZ_CHECK(rest.empty() || (newline && (rest == "\r\n" || rest == "\r\n\r\n")));
    return 0;
  }
  FUZZ_CHECK(StartsWith(link.sent, "\x1b["));
  const std::string reset = std::string("\x1b[0m") + (beep ? "\a" : "");
  const size_t end = link.sent.rfind(reset);
  FUZZ_CHECK(end != std::string::npos);
  FUZZ_CHECK(end >= text.size());
  if (!codes) FUZZ_CHECK(link.sent.substr(end - text.size(), text.size()) == text);
  return 0;
}
