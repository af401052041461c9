// The console interpreter on whole ANSI art streams: in whole 4 KiB writes
// (a page block, a file read) and byte by byte (a caller's echo).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>

#include "bench_setup.h"
#include "console/ansi_interpreter.h"
#include "console/screen.h"

namespace door::bench {
namespace {

void FeedStream(benchmark::State& state, const std::string& stream, size_t chunk) {
  ScreenModel screen;
  AnsiInterpreter interpreter(screen);
  const std::string_view bytes(stream);
  for (auto _ : state) {
    for (size_t at = 0; at < bytes.size(); at += chunk)
      interpreter.Feed(bytes.substr(at, std::min(chunk, bytes.size() - at)));
    benchmark::DoNotOptimize(screen.RowCells(1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

const bool registered = [] {
  for (size_t chunk : {size_t{4096}, size_t{1}}) {
    const std::string suffix = "/" + std::to_string(chunk);
    benchmark::RegisterBenchmark(("Interpreter/demo_pages" + suffix).c_str(),
                                 [chunk](benchmark::State& s) { FeedStream(s, DemoPages(), chunk); });
    benchmark::RegisterBenchmark(("Interpreter/dense_art" + suffix).c_str(),
                                 [chunk](benchmark::State& s) { FeedStream(s, DenseArt(), chunk); });
  }
  return true;
}();

}  // namespace
}  // namespace door::bench
