// The time limit, inactivity and carrier watch: when a call ends without the
// caller asking, and the idle refresh of the port.
#include <filesystem>
#include <ostream>
#include <string>

#include "base/door_state.h"
#include "support/case_names.h"
#include "console/console.h"
#include "jmblin/time_watch.h"
#include "kivo/timing.h"
#include "serial/serial.h"
#include "support/door_test.h"
#include "support/dos_services.h"

namespace door::test {
namespace {

// Checks how CheckTime and CheckCarrier decide whether a call goes on, using a manual clock and a
// test link. Caller() fills the shared state in ds with a healthy remote call, so it has to run
// before a test changes the one or two fields it is about. Check() then gives -1 when the call
// continues and 0 when it ended, and the tests look at the text sent, the local screen, the port's
// open and close counts and the drop file. The parameterised classes build on the same fixture to
// walk the edges of each limit.
class TimeWatchTest : public DoorTest {
 protected:
  // A remote caller well inside the time limit, with an open link.
  TestLink& Caller() {
    TestLink& link = RemoteAnsiCaller();
    ds.doorName = "BBS Kivo";
    ds.bbsName = "Kivo BBS";
    ds.dropFileType = DropFileType::DoorSys;
    ds.dropFilePath = "DOOR.SYS";
    ds.connectSpeed = "38400";
    ds.comPort = 1;
    // With 180 seconds allowed and 60 minutes left, neither limit ends a call unless a test
    // changes something.
    ds.inactivityLimit = 180;
    ds.timeLeft = 60;
    // With 1 a lost carrier ends the call; the tests that carry on locally set it to 0.
    ds.exitOnCarrierLoss = 1;
    ds.linkOpened = 1;
    // Registers CheckCarrier as the carrier handler, so that the tests can see whether a refresh
    // leaves the event switched on.
    CarrierEventOn(CheckCarrier);
    return link;
  }

  // Makes the caller idle for the given seconds.
  static void IdleFor(int32_t seconds) { ds.lastActivity = SteadySeconds() - seconds; }

  // Runs CheckTime; -1 when it returned, else the exit code of the end.
  static int Check() {
    // The stamp is read when the lambda runs, so IdleFor or a direct change of ds.lastActivity has
    // to come before this call.
    return ExpectEnd([] { CheckTime(ds.lastActivity); });
  }

  static bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

struct InactivityCase {
  int16_t limit;
  int32_t idle;
  // The limit found in ds after the check: 0, 59 and -5 are replaced by 300, while 61 and above
  // are kept.
  int16_t storedLimit;
  const char* notice;  // nullptr: the call goes on
};

void PrintTo(const InactivityCase& c, std::ostream* os) {
  *os << "limit " << c.limit << ", idle " << c.idle;
}

class InactivityTest : public TimeWatchTest,
                       public ::testing::WithParamInterface<InactivityCase> {};

TEST_P(InactivityTest, EndsOnlyPastTheLimitWithTheTimeoutNotice) {
  const InactivityCase& c = GetParam();
  TestLink& link = Caller();
  ds.inactivityLimit = c.limit;
  IdleFor(c.idle);

  const int end = Check();

  // Checked before the branch, because the limit is corrected whether or not the call ends.
  EXPECT_EQ(ds.inactivityLimit, c.storedLimit);
  if (!c.notice) {
    EXPECT_EQ(end, -1);
    EXPECT_FALSE(Holds(link.sent, "Keyboard timeout"));
    return;
  }
  EXPECT_EQ(end, 0);
  EXPECT_TRUE(Holds(link.sent, "\x1b[1;31;40m" + std::string(c.notice) + "\x1b[0m\a"));
  EXPECT_TRUE(Holds(link.sent, "Thank you for using"));  // DoorExit("Y")
}

// The limit itself is still allowed: 180 idle seconds against 180 go on and 181 end the call. The
// pair 59 and 301 shows the corrected limit at work in the same check, since the notice speaks of
// 5.0 minutes.
INSTANTIATE_TEST_SUITE_P(
    Limits, InactivityTest,
    ::testing::Values(
        InactivityCase{180, 180, 180, nullptr},
        InactivityCase{180, 181, 180, "Keyboard timeout after 3.0 minutes . . ."},
        InactivityCase{90, 91, 90, "Keyboard timeout after 1.50 minutes . . ."},
        InactivityCase{61, 62, 61, "Keyboard timeout after 1.1 minutes . . ."},
        InactivityCase{0, 300, 300, nullptr},
        InactivityCase{59, 301, 300, "Keyboard timeout after 5.0 minutes . . ."},
        InactivityCase{-5, 299, 300, nullptr}),
    [](const auto& p) {
      // GoogleTest takes only letters, digits and underscores in these names, and a limit of -5
      // brings a minus sign, so the text goes through CaseName.
      return CaseName(p.index, "limit" + std::to_string(p.param.limit) + "idle" +
                                   std::to_string(p.param.idle));
    });

TEST_F(TimeWatchTest, TimeoutNoticeIsCentredAfterTheThreeSecondPause) {
  TestLink& link = Caller();
  IdleFor(181);

  EXPECT_EQ(Check(), 0);

  // 40 characters on 80 columns start in column 20.
  EXPECT_TRUE(Holds(link.sent, ";20f\x1b[1;31;40mKeyboard timeout after 3.0 minutes"));
  // A lower bound, so further waits while the call ends do no harm.
  EXPECT_GE(clock().ElapsedMs(), 3000);
}

struct NoticeCase {
  const char* name;
  int32_t idle;
  int16_t timeLeft;
  const char* placed;  // the notice as sent: its row and centred column first
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class NoticeTest : public TimeWatchTest, public ::testing::WithParamInterface<NoticeCase> {};

// From row 5 the timeout notice comes after two line breaks, the expiry
// notice after one.
TEST_P(NoticeTest, FollowsItsLineBreaks) {
  TestLink& link = Caller();
  // A known starting row makes the rows in the expected sequences predictable.
  ds.cursorRow = 5;
  ds.cursorCol = 1;
  ds.timeLeft = GetParam().timeLeft;
  IdleFor(GetParam().idle);

  EXPECT_EQ(Check(), 0);

  EXPECT_TRUE(Holds(link.sent, GetParam().placed)) << link.sent;
}

// From row 5, two line breaks lead to row 7 and one to row 6. The expiry text has 33 characters,
// and (80 - 33) / 2 rounds down to column 23. Each case breaks only one limit: 181 idle seconds
// with 60 minutes left, or 10 idle seconds with 1 minute left.
INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeTest,
    ::testing::Values(NoticeCase{"Timeout", 181, 60,
                                 "\r\n\r\n\x1b[7;20f\x1b[1;31;40mKeyboard timeout after"},
                      NoticeCase{"Expiry", 10, 1,
                                 "\r\n\x1b[6;23f\x1b[1;31;40mSorry, but your time"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TimeWatchTest, UnsetActivityStampIsTakenAsNow) {
  Caller();
  // Zero means that no activity was noted yet. Taken as a real stamp, it would make the whole
  // reading of the steady clock count as idle time.
  ds.lastActivity = 0;

  EXPECT_EQ(Check(), -1);

  EXPECT_EQ(ds.lastActivity, SteadySeconds());
}

struct ForeignStamp {
  const char* name;
  int64_t uptimeSeconds;  // how long the machine has been up when the door starts
};

void PrintTo(const ForeignStamp& c, std::ostream* os) { *os << c.name; }

class ForeignStampTest : public TimeWatchTest,
                         public ::testing::WithParamInterface<ForeignStamp> {};

// A door written for older kits stores the second of the day as the
// caller's activity. Whether that lies ahead of the steady clock (a machine
// up for less than the time of day) or before the door's start (a machine up
// for days), it is no idle time: the call goes on, and the limit counts from
// the check that found it.
TEST_P(ForeignStampTest, ASecondOfTheDayIsNoIdleTime) {
  // Moves the steady clock from its fixed starting value to the uptime of the case.
  clock().AdvanceSeconds(GetParam().uptimeSeconds - ManualClock::kSteadyStartMs / 1000);
  Caller();
  DoorStartedMinutesAgo(5);
  clock().AdvanceSeconds(30);
  // Stores a value from the wrong clock on purpose, the way such a door would.
  ds.lastActivity = SecondsOfDay();

  // The first check replaces the stamp with the present time. The check 180 seconds later must
  // leave it alone, or the one further second would not end the call.
  EXPECT_EQ(Check(), -1);
  EXPECT_EQ(ds.lastActivity, SteadySeconds());
  clock().AdvanceSeconds(180);
  EXPECT_EQ(Check(), -1);
  clock().AdvanceSeconds(1);
  EXPECT_EQ(Check(), 0);
}

// Three days are 259200 seconds, more than a second of the day can reach, so that stamp lies
// before the door's start.
INSTANTIATE_TEST_SUITE_P(Stamps, ForeignStampTest,
                         ::testing::Values(ForeignStamp{"AheadOfTheClock", 2 * 3600},
                                           ForeignStamp{"BeforeTheDoorStarted", 3 * 86400}),
                         [](const auto& p) { return std::string(p.param.name); });

// A door that marks the caller active the kit's way puts the idle time back
// to 0: the limit counts from that moment.
TEST_F(TimeWatchTest, NoteCallerActivityStartsTheIdleTimeAgain) {
  Caller();
  IdleFor(170);
  // Without this call the first check would see 170 + 180 = 350 idle seconds and end the call.
  NoteCallerActivity();

  clock().AdvanceSeconds(180);
  EXPECT_EQ(Check(), -1);
  clock().AdvanceSeconds(1);
  EXPECT_EQ(Check(), 0);
}

TEST_F(TimeWatchTest, IdleTimeRunsOnAcrossMidnight) {
  Caller();
  clock().Set(23, 59, 0);
  // Stamped from the steady clock, which midnight does not set back; the second of the day would
  // fall from 86340 to 120 during the wait.
  ds.lastActivity = SteadySeconds();

  clock().AdvanceSeconds(180);  // 00:02:00
  EXPECT_EQ(Check(), -1);
  clock().AdvanceSeconds(1);
  EXPECT_EQ(Check(), 0);
}

struct ClockStep {
  const char* name;
  // Added to the wall clock; negative values set it back.
  int64_t stepMs;
};

void PrintTo(const ClockStep& c, std::ostream* os) { *os << c.name; }

class ClockStepTest : public TimeWatchTest, public ::testing::WithParamInterface<ClockStep> {};

// Setting the wall clock during the call, either way, is no idle time and
// takes none away: the idle caller times out 181 s after the last key, by
// the time that really passed.
TEST_P(ClockStepTest, NeitherEndsTheCallNorKeepsAnIdleCallerOn) {
  Caller();
  clock().Set(2, 59, 50);
  ds.lastActivity = SteadySeconds();

  clock().AdvanceSeconds(20);
  // Only the wall clock jumps here, so the idle time must still be 20 seconds. The 160 that follow
  // bring it to 180, which is allowed, and one more second ends the call.
  clock().StepWallMs(GetParam().stepMs);
  EXPECT_EQ(Check(), -1);
  clock().AdvanceSeconds(160);  // 180 s idle
  EXPECT_EQ(Check(), -1);
  clock().AdvanceSeconds(1);
  EXPECT_EQ(Check(), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, ClockStepTest,
                         ::testing::Values(ClockStep{"DaylightSavingEnds", -3600 * 1000},
                                           ClockStep{"DaylightSavingStarts", 3600 * 1000},
                                           ClockStep{"NtpStepsBack25s", -25 * 1000},
                                           ClockStep{"NtpStepsForward25s", 25 * 1000}),
                         [](const auto& p) { return std::string(p.param.name); });

// Minutes left, and whether the check ends the call: 2 is still enough, while 1, 0 and negative
// values are not.
struct TimeLeftCase {
  int16_t timeLeft;
  bool ends;
};

void PrintTo(const TimeLeftCase& c, std::ostream* os) { *os << "time left " << c.timeLeft; }

class TimeLimitTest : public TimeWatchTest, public ::testing::WithParamInterface<TimeLeftCase> {};

TEST_P(TimeLimitTest, EndsWhenLessThanTwoMinutesAreLeft) {
  TestLink& link = Caller();
  ds.timeLeft = GetParam().timeLeft;
  // Ten idle seconds are far from the inactivity limit and outside the port refresh windows, so
  // the time left alone decides.
  IdleFor(10);

  EXPECT_EQ(Check(), GetParam().ends ? 0 : -1);

  // The notice must appear exactly when the call ends, closing with the colour reset and a bell.
  EXPECT_EQ(Holds(link.sent, "Sorry, but your time has expired!\x1b[0m\a"), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Minutes, TimeLimitTest,
                         ::testing::Values(TimeLeftCase{2, false}, TimeLeftCase{1, true},
                                           TimeLeftCase{0, true}, TimeLeftCase{-3, true},
                                           TimeLeftCase{60, false}),
                         [](const auto& p) {
                           return CaseName(p.index, "left" + std::to_string(p.param.timeLeft));
                         });

TEST_F(TimeWatchTest, InactivityWinsOverTheTimeLimit) {
  TestLink& link = Caller();
  // Both limits are broken here, yet just one notice may go out, the one for inactivity.
  ds.timeLeft = 1;
  IdleFor(200);

  EXPECT_EQ(Check(), 0);

  EXPECT_TRUE(Holds(link.sent, "Keyboard timeout"));
  EXPECT_FALSE(Holds(link.sent, "Sorry, but your time has expired!"));
}

TEST_F(TimeWatchTest, LocalCursorGoesToTheTrackedPosition) {
  Caller();
  ds.cursorRow = 7;
  ds.cursorCol = 33;
  // Puts the local cursor somewhere else first, so the check has to move it to row 7, column 33
  // for the test to pass.
  LocalGotoXY(1, 1);
  IdleFor(10);

  EXPECT_EQ(Check(), -1);

  EXPECT_EQ(LocalScreen().row(), 7);
  EXPECT_EQ(LocalScreen().col(), 33);
}

struct RefreshCase {
  int32_t idle;
  bool refreshed;
};

void PrintTo(const RefreshCase& c, std::ostream* os) { *os << "idle " << c.idle; }

class RefreshWindowTest : public TimeWatchTest,
                          public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshWindowTest, IdleCallerGetsThePortReopened) {
  TestLink& link = Caller();
  // The counts are taken after Caller(), so that only opens and closes made by the check are
  // compared.
  const int opens = link.opens;
  const int closes = link.closes;
  IdleFor(GetParam().idle);

  EXPECT_EQ(Check(), -1);

  // A refresh closes and reopens the port once and takes 2000 ms; outside the windows nothing is
  // touched and no time passes.
  const int refreshes = GetParam().refreshed ? 1 : 0;
  EXPECT_EQ(link.opens, opens + refreshes);
  EXPECT_EQ(link.closes, closes + refreshes);
  EXPECT_TRUE(link.open);
  // The carrier event has to be on again after the reopening, or a later loss would not reach
  // CheckCarrier.
  EXPECT_TRUE(CarrierEventEnabled());
  EXPECT_EQ(clock().ElapsedMs(), refreshes * 2000);
}

// The windows are 50 to 55 and 110 to 115 seconds, both ends included; 49, 56, 109 and 116 are
// their neighbours. Every value is below the limit of 180, so the call goes on.
INSTANTIATE_TEST_SUITE_P(Seconds, RefreshWindowTest,
                         ::testing::Values(RefreshCase{49, false}, RefreshCase{50, true},
                                           RefreshCase{55, true}, RefreshCase{56, false},
                                           RefreshCase{109, false}, RefreshCase{110, true},
                                           RefreshCase{115, true}, RefreshCase{116, false}),
                         [](const auto& p) {
                           return CaseName(p.index, "idle" + std::to_string(p.param.idle));
                         });

TEST_F(TimeWatchTest, LocalStayNeverTouchesThePort) {
  TestLink& link = Caller();
  ds.localMode = 1;
  // The speed "LOCAL" marks a real local stay. Fifty idle seconds would otherwise fall into the
  // refresh window.
  ds.connectSpeed = "LOCAL";
  const int opens = link.opens;
  IdleFor(50);

  EXPECT_EQ(Check(), -1);

  EXPECT_EQ(link.opens, opens);
  EXPECT_EQ(clock().ElapsedMs(), 0);
}

TEST_F(TimeWatchTest, RefreshBringsBackACallerWhoseCarrierReturned) {
  TestLink& link = Caller();
  // Gone local after a carrier loss with exitOnCarrierLoss 0: not a local stay.
  ds.localMode = 1;
  const int opens = link.opens;
  IdleFor(110);

  EXPECT_EQ(Check(), -1);

  EXPECT_EQ(link.opens, opens + 1);
  EXPECT_EQ(ds.localMode, 0);
}

TEST_F(TimeWatchTest, RefreshInFossilModeReopensWithTheDriver) {
  TestLink& link = Caller();
  ds.useFossil = 1;
  const int opens = link.opens;
  IdleFor(50);

  EXPECT_EQ(Check(), -1);

  EXPECT_EQ(link.opens, opens + 1);
  // The driver's answer from the reopening is kept in ds, which shows that the port was taken up
  // through the driver.
  EXPECT_EQ(ds.fossilAnswer, 0x1954);
  EXPECT_TRUE(CarrierEventEnabled());
}

TEST_F(TimeWatchTest, RefreshWithADriverThatNoLongerAnswersEndsTheCall) {
  TestLink& link = Caller();
  ds.useFossil = 1;
  // An answer of 0 counts as no driver, so the refresh cannot reopen the port.
  link.fossilAnswer = 0;
  IdleFor(50);

  EXPECT_EQ(Check(), 0);

  EXPECT_EQ(ScreenText(10).find("Fossil driver not initialized!") != std::string::npos, true);
  // The 2000 ms are the refresh's own pause; at least 5000 more pass before the call is over.
  EXPECT_GE(clock().ElapsedMs(), 2000 + 5000);
}

TEST_F(TimeWatchTest, CarrierGoneAtTheRefreshEndsTheCall) {
  TestLink& link = Caller();
  // The carrier drops without an event being raised, so it is the refresh at 50 seconds that has
  // to notice.
  link.carrier = false;
  IdleFor(50);

  EXPECT_EQ(Check(), 0);

  EXPECT_EQ(ScreenText(10, 20, 35), "Carrier lost ...");
  // The drop file appears when the call ends, so the tests use it as proof that the ending ran.
  EXPECT_TRUE(std::filesystem::exists(dir() / "DOOR.SYS"));
}

TEST_F(TimeWatchTest, CarrierGoneAtTheRefreshWithoutExitGoesLocal) {
  TestLink& link = Caller();
  // With 0 the same loss turns the call into a local one: the check returns, the port stays closed
  // and the carrier event is switched off.
  ds.exitOnCarrierLoss = 0;
  link.carrier = false;
  IdleFor(50);

  EXPECT_EQ(Check(), -1);

  EXPECT_EQ(ds.localMode, 1);
  EXPECT_EQ(ds.carrierLost, 1);
  EXPECT_FALSE(link.open);
  EXPECT_FALSE(CarrierEventEnabled());
}

TEST_F(TimeWatchTest, CarrierCheckWithoutExitGoesOnAsALocalCall) {
  TestLink& link = Caller();
  ds.exitOnCarrierLoss = 0;

  // CheckCarrier is called directly and link.carrier is left alone: the call itself is handled as
  // the loss.
  EXPECT_EQ(ExpectEnd([] { CheckCarrier(); }), -1);

  EXPECT_EQ(ds.carrierLost, 1);
  EXPECT_EQ(ds.localMode, 1);
  EXPECT_FALSE(link.open);
  // No drop file, because the call has not ended.
  EXPECT_FALSE(std::filesystem::exists(dir() / "DOOR.SYS"));
}

TEST_F(TimeWatchTest, CarrierCheckEndsTheCallQuietlyWithTheLocalNotice) {
  TestLink& link = Caller();
  link.carrier = false;

  EXPECT_EQ(ExpectEnd([] { CheckCarrier(); }), 0);

  // The text fills columns 20 to 52, 33 characters, and closes with the name from ds.bbsName.
  EXPECT_EQ(ScreenText(10, 20, 52), "Carrier lost ... Loading Kivo BBS");
  EXPECT_EQ(ScreenAttr(10, 20), 0x0C);
  // The colour changes right after the 16 characters of "Carrier lost ...", from bright red to
  // bright cyan, both on black.
  EXPECT_EQ(ScreenAttr(10, 36), 0x0B);
  EXPECT_FALSE(Holds(link.sent, "Carrier lost"));  // local screen only
  EXPECT_FALSE(Holds(link.sent, "Thank you"));     // DoorExit("N")
  EXPECT_TRUE(std::filesystem::exists(dir() / "DOOR.SYS"));
  EXPECT_FALSE(link.open);
}

TEST_F(TimeWatchTest, CarrierCheckWithTheMirrorOffShowsNothing) {
  Caller();
  // Switching the local display off hides only the notice; the call still ends and the drop file
  // is still written.
  ds.screenDisplay = 0;

  EXPECT_EQ(ExpectEnd([] { CheckCarrier(); }), 0);

  EXPECT_EQ(ScreenText(10).find("Carrier lost"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir() / "DOOR.SYS"));
}

TEST_F(TimeWatchTest, CarrierEventRunsTheCheckAtTheNextStepBoundary) {
  Caller();
  // Raising the event only marks it. CheckCarrier runs inside CarrierStepBoundary, which is why
  // ExpectEnd wraps that call and not this one.
  CarrierRaise();

  EXPECT_EQ(ExpectEnd([] { CarrierStepBoundary(); }), 0);

  EXPECT_EQ(ScreenText(10, 20, 35), "Carrier lost ...");
}

}  // namespace
}  // namespace door::test
