// ColorPrint from the text to the bytes on both screens, and the same bytes
// sent alone: the difference is what building the coloured text costs.
#include <benchmark/benchmark.h>

#include <string>

#include "base/door_state.h"
#include "bench_setup.h"
#include "display/color_print.h"
#include "display/fan_out.h"

namespace door::bench {
namespace {

struct Case {
  const char* name;
  const char* text;
  int16_t codes;
  int16_t centre;
};

// 60 characters each: the shapes of the door's own prompts and titles.
constexpr Case kCases[] = {
    {"plain", "Thank you for reading the pages of BBS Kivo, see you again!!", 0, 0},
    {"two_spans", "^[Space Bar]^  To continue,  ^[Q]^  Quit to Harbour Lights..", 1, 0},
    {"three_spans", "Press ^[SPACE]^ for the page, ^[Q]^ to quit, `[H]` for help!", 1, 0},
    {"centred", "^[Space Bar]^  To continue,  ^[Q]^  Quit to Harbour Lights..", 1, 1},
};

void Print(benchmark::State& state, const Case& c, bool mirror) {
  TestLink& link = RemoteAnsiCaller(mirror);
  const std::string_view text(c.text);
  for (auto _ : state) {
    ColorPrint(text, 15, 0, 0, 0, 5, 10, 0, c.centre, 0, c.codes);
    link.sent.clear();
  }
}

// The bytes ColorPrint made for the case, handed to both screens directly.
void SendAlone(benchmark::State& state, const Case& c, bool mirror) {
  TestLink& link = RemoteAnsiCaller(mirror);
  ColorPrint(std::string_view(c.text), 15, 0, 0, 0, 5, 10, 0, c.centre, 0, c.codes);
  const std::string bytes = link.sent;
  link.sent.clear();
  for (auto _ : state) {
    ToMirrorAt(5, 10, bytes);
    ToCaller(bytes);
    link.sent.clear();
  }
}

const bool registered = [] {
  for (const Case& c : kCases) {
    for (bool mirror : {true, false}) {
      const std::string tail = std::string(c.name) + (mirror ? "/mirror_on" : "/mirror_off");
      benchmark::RegisterBenchmark(("ColorPrint/" + tail).c_str(),
                                   [&c, mirror](benchmark::State& s) { Print(s, c, mirror); });
    }
  }
  for (bool mirror : {true, false}) {
    const Case& c = kCases[2];
    const std::string tail = std::string(c.name) + (mirror ? "/mirror_on" : "/mirror_off");
    benchmark::RegisterBenchmark(("SendAlone/" + tail).c_str(),
                                 [&c, mirror](benchmark::State& s) { SendAlone(s, c, mirror); });
  }
  return true;
}();

}  // namespace
}  // namespace door::bench
