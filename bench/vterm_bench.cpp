// libvterm's screen layer on the same streams as the console interpreter, so
// the two can be compared on one machine in one run. Built only where
// libvterm's development package is installed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>

extern "C" {
#include <vterm.h>
}

#include "bench_setup.h"

namespace door::bench {
namespace {

void FeedVterm(benchmark::State& state, const std::string& stream, size_t chunk) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);  // CP437 bytes, one cell each, as on the console
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  const std::string_view bytes(stream);
  for (auto _ : state) {
    for (size_t at = 0; at < bytes.size(); at += chunk)
      vterm_input_write(vt, bytes.data() + at, std::min(chunk, bytes.size() - at));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  vterm_free(vt);
}

const bool registered = [] {
  for (size_t chunk : {size_t{4096}, size_t{1}}) {
    const std::string suffix = "/" + std::to_string(chunk);
    benchmark::RegisterBenchmark(("Libvterm/demo_pages" + suffix).c_str(),
                                 [chunk](benchmark::State& s) { FeedVterm(s, DemoPages(), chunk); });
    benchmark::RegisterBenchmark(("Libvterm/dense_art" + suffix).c_str(),
                                 [chunk](benchmark::State& s) { FeedVterm(s, DenseArt(), chunk); });
  }
  return true;
}();

}  // namespace
}  // namespace door::bench
