// The file display on arbitrary files: a raw page reaches the caller byte
// for byte (all of it, or the part before a SAUCE record at its end); a
// text file shown line by line delivers every line, in order; the local
// window is rows 1-23 afterwards either way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fuzz_call.h"
#include "jmblin/file_display.h"

namespace door::fuzz {
namespace {

bool EndsInSauce(std::string_view page) {
  return page.size() >= 128 && page.substr(page.size() - 128, 7) == "SAUCE00";
}

// Lines as the display reads them: LF or CR LF ends one; a last line
// without an end counts.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    std::string line(text.substr(at, lf == std::string_view::npos ? lf : lf - at));
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    at = lf + 1;
  }
  return lines;
}

// A line that moves the cursor makes the whole file one animation.
bool MovesCursor(std::string_view line) {
  for (size_t i = 0; i + 2 < line.size(); ++i)
    if (line[i] == '\x1b' && line[i + 1] == '[' &&
        std::string_view("AaBbCcDdSs").find(line[i + 2]) != std::string_view::npos)
      return true;
  return false;
}

void ShowRaw(std::string_view page) {
  TestLink& link = RemoteCaller(true);
  std::string name = "1.dat";
  FUZZ_CHECK(Run([&] { ShowRawFile(name, 0, 0); }).how == Ended::Returned);
  if (EndsInSauce(page)) {
    FUZZ_CHECK(page.substr(0, link.sent.size()) == link.sent);
  } else {
    FUZZ_CHECK(link.sent == page);
  }
}

void ShowText(std::string_view text) {
  TestLink& link = RemoteCaller(true);
  // The caller answers every more-prompt with C (continue).
  link.incoming = std::string(4096, 'C');
  std::string name = "1.dat";
  FUZZ_CHECK(Run([&] { ShowFile(name, 0, 0); }).how == Ended::Returned);
  const std::vector<std::string> lines = Lines(text);
  for (const std::string& line : lines)
    if (MovesCursor(line)) return;  // sent in one piece: nothing line by line to check
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = link.sent.find(line + std::string(1, '\0') + "\r\n", at);
    FUZZ_CHECK(found != std::string::npos);
    at = found + line.size() + 3;
  }
}

}  // namespace
}  // namespace door::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door::fuzz;
  if (size == 0) return 0;
  const bool raw = (data[0] & 1) != 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  FreshCall();
  WriteBytes("1.dat", file);
  if (raw)
    ShowRaw(file);
  else
    ShowText(file);
  FUZZ_CHECK(door::LocalScreen().windowTop() == 1 && door::LocalScreen().windowBottom() == 23);
  return 0;
}
