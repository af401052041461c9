// The console's ANSI interpreter on arbitrary output: however the bytes are
// split into writes, the screen comes out the same, and the cursor and the
// scrolling window stay on the screen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/ansi_interpreter.h"
#include "console/screen.h"
#include "fuzz_call.h"

namespace door::fuzz {
namespace {

struct Console {
  ScreenModel screen;
  AnsiInterpreter interpreter{screen};
  Console() { screen.SetWindow(1, 23); }
};

bool SameScreen(const Console& a, const Console& b) {
  const ScreenModel& x = a.screen;
  const ScreenModel& y = b.screen;
  return x.cells() == y.cells() && x.row() == y.row() && x.col() == y.col() &&
         x.attr() == y.attr() && x.cursorVisible() == y.cursorVisible() &&
         x.windowTop() == y.windowTop() && x.windowBottom() == y.windowBottom() &&
         a.interpreter.bellCount() == b.interpreter.bellCount();
}

void CheckOnScreen(const ScreenModel& s) {
  FUZZ_CHECK(s.row() >= 1 && s.row() <= ScreenModel::kRows);
  FUZZ_CHECK(s.col() >= 1 && s.col() <= ScreenModel::kCols);
  FUZZ_CHECK(s.windowTop() == 1 && s.windowBottom() == 23);
}

}  // namespace
}  // namespace door::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  Console whole;
  whole.interpreter.Feed(bytes);
  CheckOnScreen(whole.screen);

  Console byByte;
  for (char ch : bytes) byByte.interpreter.Feed(ch);
  FUZZ_CHECK(SameScreen(whole, byByte));

  // Writes of uneven lengths, so a split falls inside every kind of sequence.
  Console chunked;
  size_t at = 0;
  for (size_t n = 1; at < bytes.size(); n = n % 13 + 1) {
    chunked.interpreter.Feed(bytes.substr(at, n));
    at += n;
  }
  FUZZ_CHECK(SameScreen(whole, chunked));
  return 0;
}
