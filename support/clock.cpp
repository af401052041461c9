#include "support/clock.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <vector>

#include "support/signal_wake.h"

namespace door {

// ---- the real clock ----

DateTime SystemClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

// CLOCK_BOOTTIME goes on while the machine sleeps, as the caller's time does.
int64_t SystemClock::SteadyMs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The termination signals' wake descriptor is polled beside the caller's:
// a hang-up ends the wait at once (as readable input: the caller looks at
// its link and finds the carrier gone), whether it came before the wait or
// during it.
bool SystemClock::WaitReadable(std::span<const int> fds, int ms) {
  std::vector<pollfd> polled;
  polled.reserve(fds.size() + 1);
  for (int fd : fds)
    if (fd >= 0) polled.push_back(pollfd{fd, POLLIN, 0});
  if (const int wake = SignalWakeFd(); wake >= 0) polled.push_back(pollfd{wake, POLLIN, 0});
  if (ms < 0) ms = 0;
  // Another signal (a resize) interrupts poll(); the wait goes on for the
  // time that is left.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left < 0) left = 0;
    int n = poll(polled.empty() ? nullptr : polled.data(), polled.size(),
                 static_cast<int>(left));
    if (n > 0) {
      for (pollfd& p : polled) {
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) return true;
        // A descriptor that is not open any more is left out of the rest of
        // the wait rather than ending it early, again and again.
        if (p.revents & POLLNVAL) p.fd = -1;
      }
      continue;
    }
    if (n == 0) return false;
    if (errno != EINTR) return false;
    if (left == 0) return false;
  }
}

// ---- the program's clock ----

namespace {

std::unique_ptr<Clock>& Installed() {
  static std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
  return clock;
}

}  // namespace

Clock& TheClock() { return *Installed(); }

int64_t SteadyMsAtMinuteStart() {
  Clock& clock = TheClock();
  const DateTime now = clock.Now();
  return clock.SteadyMs() - (static_cast<int64_t>(now.second) * 1000 + now.millisecond);
}

int64_t SteadyMinutesSince(int64_t minuteStartMs) {
  const int64_t ms = TheClock().SteadyMs() - minuteStartMs;
  return ms > 0 ? ms / 60000 : 0;
}

void SetClock(std::unique_ptr<Clock> clock) {
  Installed() = clock ? std::move(clock) : std::make_unique<SystemClock>();
}

}  // namespace door
