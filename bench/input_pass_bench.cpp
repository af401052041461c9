// One idle pass of the input loop: the time watch, the carrier test, one
// look at the caller's line and at the local keyboard, and the bookkeeping
// before the wait; only the wait itself is left out. Over a pty (the door's
// link on a real terminal, UART mode on its slave) and over the in-memory
// link (the door's own work alone).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <span>

#include "base/door_state.h"
#include "bench_setup.h"
#include "console/console.h"
#include "jmblin/input.h"
#include "jmblin/program_state.h"
#include "serial/serial.h"
#include "support/clock.h"

namespace door::bench {
namespace {

struct PassesDone {};

// The real time of day; a wait returns at once and ends one iteration.
class NoWaitClock : public Clock {
 public:
  explicit NoWaitClock(benchmark::State& state) : state_(state) {}
  DateTime Now() override { return real_.Now(); }
  int64_t SteadyMs() override { return real_.SteadyMs(); }
  bool WaitReadable(std::span<const int>, int) override {
    if (!state_.KeepRunning()) throw PassesDone{};
    return false;
  }

 private:
  benchmark::State& state_;
  SystemClock real_;
};

void CallerWithTime() {
  ds.localMode = 0;
  ds.ansiDetected = -1;
  ds.colorMode = -1;
  ds.screenDisplay = -1;
  ds.timeLeft = 60;
  ds.inactivityLimit = 180;
  ds.cursorRow = ds.cursorCol = 1;
}

void RunPasses(benchmark::State& state) {
  SetClock(std::make_unique<NoWaitClock>(state));
  try {
    GetInput(1, 0, 15, 0, 1, "", 15, 0, 0, 0, 1);
  } catch (const PassesDone&) {
  }
  SetClock(nullptr);
}

void IdlePassOverPty(benchmark::State& state) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    state.SkipWithError("no pty");
    return;
  }
  ResetProgramState();
  setenv("COM1", ptsname(master), 1);
  int16_t word = 0;
  SerialOpen(1, word, 0, 0, 0, 3, 0);
  CallerWithTime();
  RunPasses(state);
  ResetProgramState();
  close(master);
}

void IdlePassOverTestLink(benchmark::State& state) {
  RemoteAnsiCaller(true);
  CallerWithTime();
  RunPasses(state);
  ResetProgramState();
}

BENCHMARK(IdlePassOverPty)->Name("IdleInputPass/pty");
BENCHMARK(IdlePassOverTestLink)->Name("IdleInputPass/test_link");

}  // namespace
}  // namespace door::bench
