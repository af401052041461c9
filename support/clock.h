// The clock: time of day, date, delays and waits.
//
// Every routine takes the time and sleeps through the one clock object, so
// that tests can swap in a ManualClock and run a call across midnight, a
// five-minute chat or a 180-second time-out in microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace door {

struct DateTime {
  int year = 1994, month = 12, day = 21;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  // Waits until one of fds is readable or ms milliseconds have passed.
  // Returns true when a descriptor became readable. Negative fds are ignored.
  virtual bool WaitReadable(std::span<const int> fds, int ms) = 0;
  void SleepMs(int ms) { WaitReadable({}, ms); }
};

// The real clock: local time, poll() for waits.
class SystemClock : public Clock {
 public:
  DateTime Now() override;
  bool WaitReadable(std::span<const int> fds, int ms) override;
};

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

Clock& TheClock();
// Replaces the program's clock (tests); nullptr puts the system clock back.
void SetClock(std::unique_ptr<Clock> clock);

}  // namespace door
