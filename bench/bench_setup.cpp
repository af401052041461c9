/*
 * Prepares what the benchmarks run on: a caller's state over a test link, and art streams to send.
 * Each stream is built on first use and kept in a function static, so later calls return the same
 * string without rebuilding it. The demo pages are read from disk, while the dense art is
 * generated in memory.
 */
#include "bench_setup.h"

#include <fstream>
#include <random>
#include <sstream>

#include "base/door_state.h"
#include "console/console.h"
#include "jmblin/program_state.h"

namespace door::bench {

TestLink& RemoteAnsiCaller(bool mirror) {
  ResetProgramState();
  TestLink& link = UseTestLink();
  ds.localMode = 0;
  ds.ansiDetected = -1;
  ds.colorMode = -1;
  ds.screenDisplay = mirror ? -1 : 0;
  ds.cursorRow = 1;
  ds.cursorCol = 1;
  LocalSetWindow(1, 23);
  return link;
}

std::string DemoFile(const std::string& name) {
  std::ifstream in(std::string(DOOR_DEMO_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& DemoPages() {
  static const std::string pages = [] {
    std::string all;
    for (int page = 1;; ++page) {
      const std::string bytes = DemoFile(std::to_string(page) + ".dat");
      // A missing and an empty page look alike here and end the run: with 1, 2 and 4 present, 4 is
      // left out.
      if (bytes.empty()) break;
      all += bytes;
    }
    return all;
  }();
  return pages;
}

const std::string& DenseArt() {
  static const std::string art = [] {
    constexpr size_t kBytes = size_t{1} << 20;
    // CP437 shades, blocks and box pieces, as art packs are drawn with.
    constexpr unsigned char kGlyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE,
                                         0xC4, 0xCD, 0xB3, 0xBA, 0xFE, 0xF9, 'o', '.'};
    // The fixed seed, with plain remainders instead of library distributions, gives the same bytes
    // on every run.
    std::mt19937 random(1994);
    auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::string out;
    out.reserve(kBytes + 256);
    unsigned col = 0;
    while (out.size() < kBytes) {
      const unsigned roll = pick(16);
      if (roll < 5) {
        out += "\x1b[";
        out += static_cast<char>('0' + pick(2));
        out += ";3";
        out += static_cast<char>('0' + pick(8));
        out += ";4";
        out += static_cast<char>('0' + pick(8));
        out += 'm';
      } else if (roll == 5 && col < 70) {
        // Skips 2 to 9 columns; from column 69, the last allowed, that reaches 78 at most, still
        // short of the line end at 79.
        const unsigned skip = 2 + pick(8);  // one digit
        out += "\x1b[";
        out += static_cast<char>('0' + skip);
        out += 'C';
        col += skip;
      }
      const unsigned run = 1 + pick(6);
      for (unsigned i = 0; i < run && col < 79; ++i, ++col)
        out += static_cast<char>(kGlyphs[pick(sizeof kGlyphs)]);
      if (col >= 79) {
        out += "\r\n";
        col = 0;
      }
    }
    return out;
  }();
  return art;
}

}  // namespace door::bench
