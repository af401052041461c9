/*
 * Checks a clock moved by hand, the real system clock, and the clock slot shared by the whole
 * program. The calendar tests step ManualClock by fixed amounts and compare Now() field by field,
 * so no real time passes in them. The SystemClock tests use a real pipe and the C library's own
 * time. The TheClock tests install a clock with SetClock and finish with SetClock(nullptr),
 * because the first of them expects a SystemClock in the slot on entry.
 */
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <ctime>

#include <gtest/gtest.h>

#include "support/clock.h"
#include "support/dos_services.h"
#include "support/test_clock.h"

namespace door {
namespace {

struct Rollover {
  DateTime start;
  int64_t advanceMs;
  DateTime expected;
};

void ExpectSameMoment(const DateTime& a, const DateTime& b) {
  EXPECT_EQ(a.year, b.year);
  EXPECT_EQ(a.month, b.month);
  EXPECT_EQ(a.day, b.day);
  EXPECT_EQ(a.hour, b.hour);
  EXPECT_EQ(a.minute, b.minute);
  EXPECT_EQ(a.second, b.second);
  EXPECT_EQ(a.millisecond, b.millisecond);
}

TEST(ManualClockTest, DateRollsOverDaysMonthsAndYears) {
  // 1900 is no leap year and 2000 is one, which covers both century rules. Forty days from 21
  // December is 10 to reach the 31st and 30 into January. The LL is needed because 40 * 86400 *
  // 1000 is 3,456,000,000, too large for a 32-bit int.
  const Rollover cases[] = {
      {{1994, 12, 21, 23, 59, 59}, 1000, {1994, 12, 22, 0, 0, 0}},
      {{1994, 12, 31, 23, 59, 59}, 1000, {1995, 1, 1, 0, 0, 0}},
      {{1994, 1, 31, 23, 30, 0}, 3600 * 1000, {1994, 2, 1, 0, 30, 0}},
      {{1994, 4, 30, 23, 59, 59}, 1500, {1994, 5, 1, 0, 0, 0, 500}},
      {{1996, 2, 28, 23, 59, 59}, 1000, {1996, 2, 29, 0, 0, 0}},
      {{1995, 2, 28, 23, 59, 59}, 1000, {1995, 3, 1, 0, 0, 0}},
      {{1900, 2, 28, 23, 59, 59}, 1000, {1900, 3, 1, 0, 0, 0}},
      {{2000, 2, 28, 23, 59, 59}, 1000, {2000, 2, 29, 0, 0, 0}},
      {{1994, 12, 21, 14, 5, 9}, 40LL * 86400 * 1000, {1995, 1, 30, 14, 5, 9}},
      {{1995, 1, 1, 0, 0, 0}, -1000, {1994, 12, 31, 23, 59, 59}},
      {{1994, 3, 1, 0, 0, 0, 250}, -500, {1994, 2, 28, 23, 59, 59, 750}},
  };
  for (const Rollover& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.year << "-" << c.start.month << "-" << c.start.day
                                    << " + " << c.advanceMs << " ms");
    ManualClock clock(c.start);
    clock.AdvanceMs(c.advanceMs);
    ExpectSameMoment(clock.Now(), c.expected);
  }
}

TEST(ManualClockTest, SetKeepsTheDateAndSetDateKeepsTheTime) {
  ManualClock clock({1994, 12, 31, 23, 59, 0});
  clock.AdvanceSeconds(120);  // now 1995-01-01 00:01:00
  clock.Set(8, 30, 15);
  ExpectSameMoment(clock.Now(), {1995, 1, 1, 8, 30, 15});
  clock.SetDate(1996, 2, 29);
  ExpectSameMoment(clock.Now(), {1996, 2, 29, 8, 30, 15});
  // 08:30:15 plus 16 hours is 24:30:15, so the step crosses midnight out of the leap day into 1
  // March.
  clock.AdvanceSeconds(16 * 3600);
  ExpectSameMoment(clock.Now(), {1996, 3, 1, 0, 30, 15});
}

TEST(ManualClockTest, WaitAdvancesThenRunsTheHookAndNeverReportsInput) {
  ManualClock clock({1994, 12, 21, 14, 5, 9});
  std::array<int, 2> fds{0, 1};
  int calls = 0;
  DateTime seen;
  clock.onWait = [&](ManualClock& c) {
    ++calls;
    seen = c.Now();
  };
  EXPECT_FALSE(clock.WaitReadable(fds, 1500));
  EXPECT_EQ(calls, 1);
  // The hook already sees the time after the wait: 14:05:09 plus 1500 ms is 14:05:10.500.
  ExpectSameMoment(seen, {1994, 12, 21, 14, 5, 10, 500});
  clock.SleepMs(500);
  EXPECT_EQ(clock.ElapsedMs(), 2000);
  ExpectSameMoment(clock.Now(), {1994, 12, 21, 14, 5, 11});
}

TEST(SystemClockTest, WaitReportsAReadableDescriptor) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  SystemClock clock;
  std::array<int, 2> fds{-1, p[0]};
  // The pipe is still empty and -1 is skipped, so this wait runs out its 10 ms.
  EXPECT_FALSE(clock.WaitReadable(fds, 10));
  ASSERT_EQ(write(p[1], "x", 1), 1);
  EXPECT_TRUE(clock.WaitReadable(fds, 5000));
  close(p[0]);
  close(p[1]);
  // Only ignored descriptors: a plain sleep.
  std::array<int, 1> none{-1};
  EXPECT_FALSE(clock.WaitReadable(none, 5));
}

TEST(SystemClockTest, NowIsTheLocalTime) {
  SystemClock clock;
  // Two readings bracket Now(), so the converted stamp must fall between them, give or take a
  // second.
  const time_t before = time(nullptr);
  const DateTime now = clock.Now();
  const time_t after = time(nullptr);
  tm t{};
  t.tm_year = now.year - 1900;
  t.tm_mon = now.month - 1;
  t.tm_mday = now.day;
  t.tm_hour = now.hour;
  t.tm_min = now.minute;
  t.tm_sec = now.second;
  // -1 lets mktime decide whether daylight saving applies, since DateTime is not asked for it.
  t.tm_isdst = -1;
  const time_t stamp = mktime(&t);
  EXPECT_GE(stamp, before - 1);
  EXPECT_LE(stamp, after + 1);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LT(now.millisecond, 1000);
}

TEST(TheClockTest, ReplacedByATestClockAndPutBack) {
  EXPECT_NE(dynamic_cast<SystemClock*>(&TheClock()), nullptr);
  SetClock(std::make_unique<ManualClock>(DateTime{1995, 1, 2, 3, 4, 5}));
  EXPECT_EQ(TimeText(), "03:04:05");
  EXPECT_EQ(DateText(), "01-02-1995");
  EXPECT_EQ(SecondsOfDay(), 3 * 3600 + 4 * 60 + 5);
  SetClock(nullptr);
  EXPECT_NE(dynamic_cast<SystemClock*>(&TheClock()), nullptr);
}

TEST(TheClockTest, SecondsOfDayStartsAgainAtMidnight) {
  auto owned = std::make_unique<ManualClock>(DateTime{1994, 12, 21, 23, 59, 58});
  // Taken before the move, because owned is null afterwards. It may be used only while the slot
  // holds the clock.
  ManualClock& clock = *owned;
  SetClock(std::move(owned));
  EXPECT_EQ(SecondsOfDay(), 86398);
  clock.AdvanceSeconds(2);
  EXPECT_EQ(SecondsOfDay(), 0);
  EXPECT_EQ(DateText(), "12-22-1994");
  EXPECT_EQ(TimeText(), "00:00:00");
  SetClock(nullptr);
}

}  // namespace
}  // namespace door
