// The manual clock the tests install with SetClock: time moves only when a
// test says so, or by exactly the time a routine waits.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "support/clock.h"

namespace door {

// A clock that moves only when told, or by the time a routine waits.
//
// Time passing (AdvanceMs with a positive span, a wait) moves the wall clock
// and the steady clock together. Setting the clock (Set, SetDate, StepWallMs,
// AdvanceMs with a negative span) steps only the wall clock, as a
// daylight-saving change or an NTP correction does on a real machine.
class ManualClock : public Clock {
 public:
  // The steady clock's reading at the start: that of a machine up for some
  // time, so that no reading is 0.
  static constexpr int64_t kSteadyStartMs = 5'000'000;

  explicit ManualClock(DateTime start = {});
  DateTime Now() override;
  int64_t SteadyMs() override;
  // Never blocks: advances the time by ms (then runs onWait) and reports
  // nothing readable.
  bool WaitReadable(std::span<const int> fds, int ms) override;
  void Set(int hour, int minute, int second);
  void SetDate(int year, int month, int day);
  void AdvanceMs(int64_t ms);
  void AdvanceSeconds(int64_t s) { AdvanceMs(s * 1000); }
  // Steps the wall clock by ms (either way); the steady clock stays put.
  void StepWallMs(int64_t ms) { offsetMs_ += ms; }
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
