// The telnet filter on arbitrary caller bytes, fed whole or cut at a point
// the input chooses: both give the same data and the same answers; the data
// is never longer than what came in; every answer is one whole negotiation
// (IAC, WILL/WONT/DO/DONT, the option); and whatever the door's escape makes
// of data without a CR comes back through the filter as that data, with no
// answer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_call.h"
#include "serial/telnet_filter.h"

namespace {

using door::TelnetFilter;

struct Filtered {
  std::string data;
  std::string replies;
};

Filtered Feed(TelnetFilter& filter, std::string bytes, Filtered so_far) {
  const size_t kept =
      filter.Filter(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), so_far.replies);
  so_far.data += bytes.substr(0, kept);
  return so_far;
}

bool WholeNegotiations(const std::string& replies) {
  if (replies.size() % 3 != 0) return false;
  for (size_t i = 0; i < replies.size(); i += 3) {
    const auto verb = static_cast<uint8_t>(replies[i + 1]);
    if (static_cast<uint8_t>(replies[i]) != door::telnet::kIac) return false;
    if (verb < door::telnet::kWill || verb > door::telnet::kDont) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t cut = in.ConsumeIntegral<uint16_t>();
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const size_t at = bytes.empty() ? 0 : cut % (bytes.size() + 1);

  TelnetFilter whole;
  const Filtered once = Feed(whole, bytes, {});
  TelnetFilter split;
  const Filtered twice = Feed(split, bytes.substr(at), Feed(split, bytes.substr(0, at), {}));
  FUZZ_CHECK(once.data == twice.data);
  FUZZ_CHECK(once.replies == twice.replies);
  FUZZ_CHECK(once.data.size() <= bytes.size());
  FUZZ_CHECK(WholeNegotiations(once.replies));

  std::string plain;
  for (char c : bytes)
    if (c != '\r') plain += c;
  std::string wire;
  door::TelnetEscape(plain, wire);
  TelnetFilter fresh;
  const Filtered back = Feed(fresh, wire, {});
  FUZZ_CHECK(back.data == plain);
  FUZZ_CHECK(back.replies.empty());
  return 0;
}
