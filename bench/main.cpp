// Runs the micro-benchmarks and prints, after Google Benchmark's table, the
// comparisons made in the same run: the interpreter against libvterm on the
// same bytes (where libvterm is built in), and ColorPrint against sending
// its bytes alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Figures are gathered while the benchmarks run and compared only afterwards. The reporter passes
// each batch on to the console table and files its speeds and times by benchmark name; main then
// hands the filled maps to PrintRatios. Two results are paired when their names differ only in the
// part before the first slash.
struct Figures {
  std::map<std::string, double> bytesPerSecond;
  std::map<std::string, double> nanoseconds;
};

// Google Benchmark's console table, remembering each run's figures.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  explicit RecordingReporter(Figures& figures) : figures_(figures) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows such as a mean or median are left out; among repetitions of one name the
      // last overwrites the others.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
        figures_.bytesPerSecond[name] = it->second.value;
      // The multiplier is units per second, so 2.5 in microseconds gives 2.5 / 1e6 * 1e9 = 2500
      // ns.
      figures_.nanoseconds[name] =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    }
  }

 private:
  Figures& figures_;
};

void PrintRatios(const Figures& f) {
  bool header = false;
  for (const auto& [name, ours] : f.bytesPerSecond) {
    if (name.rfind("Interpreter/", 0) != 0) continue;
    // 12 is the length of "Interpreter/", so "Interpreter/dense_art/1" looks up
    // "Libvterm/dense_art/1".
    const auto theirs = f.bytesPerSecond.find("Libvterm/" + name.substr(12));
    // A missing partner or a zero speed, which would be the divisor below, drops the pair.
    if (theirs == f.bytesPerSecond.end() || theirs->second <= 0) continue;
    if (!header) std::printf("\nthe interpreter against libvterm on the same bytes:\n");
    header = true;
    std::printf("  %-28s %8.1f MB/s against %8.1f MB/s: %.2f times\n", name.substr(12).c_str(),
                ours / 1e6, theirs->second / 1e6, ours / theirs->second);
  }
  for (const char* mirror : {"mirror_on", "mirror_off"}) {
    const std::string tail = std::string("three_spans/") + mirror;
    const auto print = f.nanoseconds.find("ColorPrint/" + tail);
    const auto alone = f.nanoseconds.find("SendAlone/" + tail);
    // A command-line filter can leave out either half, and then no line is printed.
    if (print == f.nanoseconds.end() || alone == f.nanoseconds.end()) continue;
    std::printf("ColorPrint %s: %.0f ns, its bytes sent alone %.0f ns\n", tail.c_str(),
                print->second, alone->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Figures figures;
  RecordingReporter reporter(figures);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios(figures);
  return 0;
}
