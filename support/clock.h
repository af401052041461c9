// The clock: time of day, date, elapsed time, delays and waits.
//
// Every routine takes the time and sleeps through the one clock object, so
// that tests can swap in a clock of their own (SetClock) and run a call
// across midnight, a five-minute chat or a 180-second time-out in
// microseconds.
//
// The time of day is the wall clock, which the system may step (a
// daylight-saving change, an NTP correction). What is shown and written
// (times of day, dates) comes from it; how long something lasted is measured
// on the steady clock, which only ever moves forward at the rate time
// passes.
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
  // Milliseconds of the steady clock: never stepped, never going back. Only
  // differences of two readings mean anything.
  virtual int64_t SteadyMs() = 0;
  // Waits until one of fds is readable or ms milliseconds have passed.
  // Returns true when a descriptor became readable. Negative fds are ignored.
  virtual bool WaitReadable(std::span<const int> fds, int ms) = 0;
  void SleepMs(int ms) { WaitReadable({}, ms); }
};

// The real clock: local time, the time since boot (suspended time
// included) as the steady clock, poll() for waits.
class SystemClock : public Clock {
 public:
  DateTime Now() override;
  int64_t SteadyMs() override;
  bool WaitReadable(std::span<const int> fds, int ms) override;
};

Clock& TheClock();

// The steady clock's reading at the moment the wall clock's current minute
// began. Whole minutes counted on the steady clock from it tick over where
// the wall clock's minutes did when it was taken, whatever steps the wall
// clock makes afterwards.
int64_t SteadyMsAtMinuteStart();
// Whole minutes of the steady clock from such a reading to now (0 for a
// reading that lies ahead).
int64_t SteadyMinutesSince(int64_t minuteStartMs);
// Replaces the program's clock (tests); nullptr puts the system clock back.
void SetClock(std::unique_ptr<Clock> clock);

}  // namespace door
