// The clock: time of day, date, delays and waits.
//
// Every routine takes the time and sleeps through the one clock object, so
// that tests can swap in a clock of their own (SetClock) and run a call
// across midnight, a five-minute chat or a 180-second time-out in
// microseconds.
#pragma once

#include <cstdint>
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

Clock& TheClock();
// Replaces the program's clock (tests); nullptr puts the system clock back.
void SetClock(std::unique_ptr<Clock> clock);

}  // namespace door
