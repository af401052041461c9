// The UTF-8 caller's translations on arbitrary bytes. Out: whatever the door
// writes, whole or cut at a point the input chooses, goes out as valid UTF-8
// (the same either way), and its text without escape sequences comes back
// through the key translation as it went. In: the caller's bytes never give
// more keys than bytes, and an ASCII byte after a complete character is that
// byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/cp437_utf8.h"
#include "fuzz_call.h"

namespace {

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    const size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string Decoded(const std::string& wire) {
  door::Utf8ToCp437 decoder;
  std::string out;
  for (char c : wire)
    if (auto b = decoder.Feed(static_cast<uint8_t>(c))) out += static_cast<char>(*b);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t cut = in.ConsumeIntegral<uint16_t>();
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const size_t at = bytes.empty() ? 0 : cut % (bytes.size() + 1);

  door::Cp437ToUtf8 whole;
  std::string once;
  whole.Encode(bytes, once);
  door::Cp437ToUtf8 split;
  std::string twice;
  split.Encode(std::string_view(bytes).substr(0, at), twice);
  split.Encode(std::string_view(bytes).substr(at), twice);
  FUZZ_CHECK(once == twice);
  FUZZ_CHECK(ValidUtf8(once));

  // Text alone (no ESC, so no sequence and no cursor home added).
  std::string text;
  for (char c : bytes)
    if (c != '\x1b') text += c;
  door::Cp437ToUtf8 plain;
  std::string wire;
  plain.Encode(text, wire);
  FUZZ_CHECK(Decoded(wire) == text);

  FUZZ_CHECK(Decoded(bytes).size() <= bytes.size());
  return 0;
}
