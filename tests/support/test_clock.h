// The manual clock the tests install with SetClock: time moves only when a
// test says so, or by exactly the time a routine waits.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "support/clock.h"

namespace door {

// A clock that moves only when told, or by the time a routine waits.
class ManualClock : public Clock {
 public:
  explicit ManualClock(DateTime start = {});
  DateTime Now() override;
  // Never blocks: advances the time by ms (then runs onWait) and reports
  // nothing readable.
  bool WaitReadable(std::span<const int> fds, int ms) override;
  void Set(int hour, int minute, int second);
  void SetDate(int year, int month, int day);
  void AdvanceMs(int64_t ms);
  void AdvanceSeconds(int64_t s) { AdvanceMs(s * 1000); }
  int64_t ElapsedMs() const { return elapsedMs_; }
  // Called after every wait, with the clock already advanced: tests use it to
  // script keys and link bytes that arrive while the door waits.
  std::function<void(ManualClock&)> onWait;

 private:
  DateTime base_;
  int64_t offsetMs_ = 0;  // from base_
  int64_t elapsedMs_ = 0;
};

}  // namespace door
