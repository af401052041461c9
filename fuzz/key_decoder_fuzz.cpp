// The local key decoder on arbitrary terminal bytes: every key it gives is
// a PC key (one character, or NUL and a scan code), nothing stays pending
// after the time-out, and a printable character typed between sequences is
// that character's key at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "console/keys.h"
#include "fuzz_call.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  door::KeyDecoder decoder;
  std::deque<std::string> keys;
  for (size_t i = 0; i < size; ++i) {
    const bool idle = !decoder.pending();
    const size_t before = keys.size();
    decoder.Feed(data[i], keys);
    if (idle && data[i] >= 0x20 && data[i] < 0x7f) {
      FUZZ_CHECK(keys.size() == before + 1);
      FUZZ_CHECK(keys.back() == std::string(1, static_cast<char>(data[i])));
    }
    // A time-out between bytes, decided by the input's low bit.
    if ((data[i] & 0x80) != 0 && i + 1 < size && (data[i + 1] & 1) != 0) decoder.Flush(keys);
  }
  decoder.Flush(keys);
  FUZZ_CHECK(!decoder.pending());
  FUZZ_CHECK(keys.size() <= size);
  for (const std::string& key : keys)
    FUZZ_CHECK(key.size() == 1 || (key.size() == 2 && key[0] == '\0' && key[1] != '\0'));
  return 0;
}
