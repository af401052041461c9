/*
 * Checks how the door turns a failure into a number, a location and a report. A TrapScope sets the
 * location that Fail and FailFromErrno put into the DoorFailure they throw. RunDoor takes what its
 * body throws, lets a raised carrier event run first, and otherwise has the failure shown on the
 * local screen, recorded in JMBLIN.ERR and ended with code 0; the DoorErrorTest cases call
 * DoorError directly. The tests lean on shared state: ds, the stored exit code and a manual clock
 * that starts at 14:05:09 on 12-21-1994, which is why the expected lines can hold fixed times.
 */
#include <sys/stat.h>

#include <new>
#include <stdexcept>
#include <string>

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "serial/serial.h"
#include "support/door_test.h"
#include "support/dos_services.h"
#include "support/error_numbers.h"
#include "support/failure.h"
#include "support/files.h"
#include "support/test_system_log.h"

namespace door {
namespace {

using test::DoorTest;
using test::ExpectEnd;
using test::FailureOf;

// The scope replaces the caller's location as long as this routine runs, and its destructor puts
// the old one back on a normal return as well as on a throw.
void InnerRoutine(bool fail) {
  TrapScope trap(9906);
  trap.At(12);
  if (fail) Fail(ErrorNumber::InputPastEnd);
}

TEST(TrapScopeTest, FailureCarriesTheInnermostLocation) {
  EXPECT_EQ(CurrentLocation(), 0);
  TrapScope outer(21);
  EXPECT_EQ(CurrentLocation(), 21);
  outer.At(10);

  // Inside the inner routine: its own checkpoint.
  DoorFailure f = FailureOf([] { InnerRoutine(true); });
  EXPECT_EQ(f.errorNumber, 62);
  EXPECT_EQ(f.location, 12);

  // After the inner routine returned (or failed): the outer one's again.
  EXPECT_EQ(CurrentLocation(), 10);
  InnerRoutine(false);
  // InnerRoutine has just returned normally, so this failure must carry the outer 10 and not the
  // 12 left behind at the inner checkpoint.
  f = FailureOf([] { Fail(ErrorNumber::FileNotFound); });
  EXPECT_EQ(f.errorNumber, 53);
  EXPECT_EQ(f.location, 10);

  {
    // No At() follows, so the location is still the number given to the constructor. The block
    // ends the scope before the last check expects 10 again.
    TrapScope inner(9906);
    EXPECT_EQ(FailureOf([] { Fail(ErrorNumber::IllegalFunctionCall); }).location, 9906) << "entry number before a checkpoint";
  }
  EXPECT_EQ(CurrentLocation(), 10);
}

TEST(TrapScopeTest, FailFromErrnoUsesTheTable) {
  TrapScope trap(40);
  // Several errno values may share one number: ENOSPC and EFBIG both become 61, ENOMEM and EMFILE
  // both 7.
  const std::pair<int, int16_t> cases[] = {
      {ENOENT, 53}, {ENOSPC, 61}, {EFBIG, 61}, {EACCES, 70}, {EROFS, 70},
      {EAGAIN, 75}, {EEXIST, 58}, {EIO, 57},   {ENOMEM, 7},  {EMFILE, 7},
      {ENODEV, 68}, {EBADF, 52},  {ENOTDIR, 76}, {EISDIR, 75}, {EPIPE, 57},
  };
  for (auto [err, number] : cases) {
    // The init-capture copies err into a variable of the lambda's own, since a structured binding
    // is not a variable that each compiler lets a lambda capture by name.
    const DoorFailure f = FailureOf([err = err] { FailFromErrno(err); });
    EXPECT_EQ(f.errorNumber, number) << err;
    EXPECT_EQ(f.location, 40);
  }
}

TEST(TrapScopeTest, StandardFailuresGetTheirNumbers) {
  struct Case {
    std::exception_ptr e;
    int16_t number;
  };
  // Derived types must be told apart from their bases: overflow_error is a runtime_error, yet
  // gives 6 and not 5. A thrown int is no std::exception and falls back to 5, while a DoorFailure
  // keeps the number it carries.
  const Case cases[] = {
      {std::make_exception_ptr(std::bad_alloc()), 7},
      {std::make_exception_ptr(std::length_error("x")), 9},
      {std::make_exception_ptr(std::out_of_range("x")), 9},
      {std::make_exception_ptr(std::overflow_error("x")), 6},
      {std::make_exception_ptr(std::runtime_error("x")), 5},
      {std::make_exception_ptr(42), 5},
      {std::make_exception_ptr(DoorFailure(61, 3)), 61},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberFromException(c.e), c.number);
}

TEST(ErrorTextTest, TableAndUndefinedCodes) {
  // Gaps in the table (8), zero, negative numbers and numbers past the last text (77, 9916) must
  // give the fallback text and not index outside the table.
  const std::pair<int16_t, const char*> cases[] = {
      {1, "NEXT without FOR"},   {5, "Illegal Function Call"}, {7, "Out of Memory"},
      {24, "Device Timeout"},    {53, "File not found"},       {58, "File Already Exists"},
      {61, "Disk Full"},         {62, "Input Past End"},       {75, "Path/File access error"},
      {76, "Path not found"},    {8, "Undefined error"},       {0, "Undefined error"},
      {-53, "Undefined error"},  {77, "Undefined error"},      {9916, "Undefined error"},
  };
  for (auto [number, text] : cases) EXPECT_EQ(ErrorText(number), text) << number;
}

TEST(ErrorLineTest, NumberFields) {
  // A number that is not negative gets a blank where the minus sign would stand, and a blank
  // follows in both cases. This is where the double blanks in the error lines come from.
  const std::pair<int32_t, const char*> cases[] = {
      {53, " 53 "}, {0, " 0 "}, {-5, "-5 "}, {9916, " 9916 "}, {-32768, "-32768 "},
  };
  for (auto [value, text] : cases) EXPECT_EQ(NumberField(value), text);
}

TEST_F(DoorTest, ErrorLineForms) {
  EXPECT_EQ(ErrorLineTrapForm(53, 10), "Jambline: ERROR #  53  in Line 10  ON 12-21-1994 AT 14:05:09");
  EXPECT_EQ(ErrorLineShutdownForm(53, 10),
            "Jambline: ERROR #  53  AT LINE  10  ON 12-21-1994 AT 14:05:09");
  clock().SetDate(1995, 1, 2);
  clock().Set(3, 4, 5);
  EXPECT_EQ(ErrorLineTrapForm(8, -1), "Jambline: ERROR #  8  in Line-1  ON 01-02-1995 AT 03:04:05");
}

class DoorErrorTest : public DoorTest {};

TEST_F(DoorErrorTest, ShowsTheFailureLocallyAndAppendsTheErrorFile) {
  RemoteAnsiCaller();
  // Marks column 1 of all 25 rows, so that a clear that stops short of the bottom row is noticed.
  for (int r = 1; r <= 25; ++r) LocalPutCell(r, 1, 'z', 0x07);
  EXPECT_EQ(ExpectEnd([] { DoorError(53, 10); }), 0);

  // Screen: cleared, the banner, the text and the aborting note.
  EXPECT_EQ(LocalBeepCount(), 1);
  EXPECT_EQ(ScreenText(1), std::string(80, ' '));
  EXPECT_EQ(ScreenText(25), std::string(80, ' '));
  int bannerCells = 0;
  // Only the cells that hold '#' are counted, with a lower bound, so the exact shape of the banner
  // may change. Attribute 207 is 0xCF: blink, red background, bright white character.
  for (int r = 8; r < 16; ++r)
    for (int c = 20; c < 68; ++c)
      if (LocalScreen().At(r, c).ch == '#') {
        ++bannerCells;
        EXPECT_EQ(ScreenAttr(r, c), 207);
      }
  EXPECT_GT(bannerCells, 40);
  const std::string text = "File not found";
  EXPECT_EQ(ScreenText(20, 20, 19 + static_cast<int>(text.size())), text);
  EXPECT_EQ(ScreenAttr(20, 20), 0x8C) << "blinking light red on black";
  const std::string aborting = "  Aborting.......";
  // The text has 14 characters and fills columns 20 to 33, so the note starts at 34. Its first two
  // characters are blanks, and after + 2 is the column of the "A".
  const int after = 20 + static_cast<int>(text.size());
  EXPECT_EQ(ScreenText(20, after, after + static_cast<int>(aborting.size()) - 1), aborting);
  EXPECT_EQ(ScreenAttr(20, after + 2), 0x0F) << "white on black";
  EXPECT_EQ(LocalScreen().row(), 21);
  EXPECT_EQ(LocalScreen().col(), 1);

  // The pause ran its two seconds; the line has the time of the failure.
  EXPECT_EQ(clock().ElapsedMs(), 2000);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  53  in Line 10  ON 12-21-1994 AT 14:05:09\r\n");
  EXPECT_EQ(ds.pendingError, 0);
}

TEST_F(DoorErrorTest, LocalKeyEndsThePause) {
  // The key waits before DoorError starts. It must both cut the pause short and be taken out of
  // the queue.
  keys().Push(" ");
  EXPECT_EQ(ExpectEnd([] { DoorError(61, 0); }), 0);
  EXPECT_LT(clock().ElapsedMs(), 2000);
  EXPECT_EQ(keys().size(), 0u);
  EXPECT_EQ(ScreenText(20, 20, 28), "Disk Full");
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  61  in Line 0  ON 12-21-1994 AT 14:05:09\r\n");
}

TEST_F(DoorErrorTest, UnknownCodeIsShownAsUndefinedAndRecorded) {
  EXPECT_EQ(ExpectEnd([] { DoorError(8, 21); }), 0);
  EXPECT_EQ(ScreenText(20, 20, 34), "Undefined error");
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  8  in Line 21  ON 12-21-1994 AT 14:05:09\r\n");
}

TEST_F(DoorErrorTest, TwoFailuresLeaveTwoLinesOldestFirst) {
  WriteFile("JMBLIN.ERR", "earlier line\r\n");
  EXPECT_EQ(ExpectEnd([] { DoorError(53, 10); }), 0);
  // The first report's pause has already moved the clock by 2 seconds: 14:05:09 plus 2 plus 60
  // gives the 14:06:11 of the second line.
  clock().AdvanceSeconds(60);
  EXPECT_EQ(ExpectEnd([] { DoorError(76, 30); }), 0);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "earlier line\r\n"
            "Jambline: ERROR #  53  in Line 10  ON 12-21-1994 AT 14:05:09\r\n"
            "Jambline: ERROR #  76  in Line 30  ON 12-21-1994 AT 14:06:11\r\n");
}

TEST_F(DoorErrorTest, ReleasesAnOpenLinkAndLeavesTheExitCodeAtZero) {
  TestLink& link = RemoteAnsiCaller();
  ASSERT_TRUE(SerialIsOpen());
  // A code set earlier must not survive: the report ends with 0 all the same.
  SetExitCode(62);
  EXPECT_EQ(ExpectEnd([] { DoorError(57, 30); }), 0);
  EXPECT_FALSE(SerialIsOpen());
  EXPECT_EQ(link.closes, 1);
  // The report is for the sysop; the caller learns only that the door stops.
  EXPECT_EQ(link.sent, "\r\nSorry, the door stopped on an error; the sysop has been told.\r\n");
}

TEST_F(DoorErrorTest, ErrorFileThatCannotBeWrittenStillEndsTheProgram) {
  // A directory under the file's name makes the open fail even for a user whom file permissions do
  // not stop.
  mkdir("JMBLIN.ERR", 0755);
  RemoteAnsiCaller();
  EXPECT_EQ(ExpectEnd([] { DoorError(53, 10); }), 0);
  EXPECT_FALSE(SerialIsOpen());
  EXPECT_EQ(ScreenText(20, 20, 33), "File not found");
}

// A node that may not write its error file (a door directory it cannot
// write, a file of another node's user) still leaves its line where the
// sysop looks: the system log, under the door's short name.
TEST_F(DoorErrorTest, ErrorFileThatCannotBeWrittenSendsTheLineToTheSystemLog) {
  mkdir("JMBLIN.ERR", 0755);
  ds.doorShortName = "KIVO";
  // The third argument is a detail that follows the line after a colon. The log's ident is the
  // short name in lower case.
  EXPECT_EQ(ExpectEnd([] { DoorError(53, 30, "/srv/bbs/node1/door.sys: No such file or directory"); }), 0);
  const auto& lines = test::SystemLogLines();
  // An assertion that stops the test, because the checks below index both entries.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].ident, "kivo");
  EXPECT_EQ(lines[0].line,
            "Jambline: ERROR #  53  in Line 30  ON 12-21-1994 AT 14:05:09: "
            "/srv/bbs/node1/door.sys: No such file or directory");
  EXPECT_EQ(lines[1].ident, "kivo");
  EXPECT_EQ(lines[1].line, "the error file cannot be written: JMBLIN.ERR: Is a directory");
}

TEST_F(DoorErrorTest, WrittenErrorFileLeavesTheSystemLogAlone) {
  ds.doorShortName = "KIVO";
  EXPECT_EQ(ExpectEnd([] { DoorError(53, 30); }), 0);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"), "Jambline: ERROR #  53  in Line 30  ON 12-21-1994 AT 14:05:09\r\n");
  EXPECT_TRUE(test::SystemLogLines().empty());
}

TEST_F(DoorTest, RunDoorReportsATrappedFailure) {
  const int code = RunDoor([] {
    TrapScope trap(9907);
    trap.At(10);
    Fail(ErrorNumber::FileNotFound);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  53  in Line 10  ON 12-21-1994 AT 14:05:09\r\n");
  EXPECT_EQ(ScreenText(20, 20, 33), "File not found");
  // The body's scope was unwound on the way out, so no location stays behind for the next failure.
  EXPECT_EQ(CurrentLocation(), 0);
}

TEST_F(DoorTest, RunDoorReturnsTheExitCodeOfEveryEnd) {
  EXPECT_EQ(RunDoor([] { throw DoorEnd{62}; }), 62);
  EXPECT_EQ(RunDoor([] {
              SetExitCode(1);
              EndProgram();
            }),
            1);
  // The exit code outlives a RunDoor call. Without this reset the empty body below would return
  // the 1 set above.
  SetExitCode(0);
  EXPECT_EQ(RunDoor([] {}), 0);
  EXPECT_FALSE(PathExists("JMBLIN.ERR"));
}

TEST_F(DoorTest, RunDoorReportsAStandardFailure) {
  EXPECT_EQ(RunDoor([] {
              // bad_alloc carries neither number nor location; 7 comes from its type.
              TrapScope trap(0);
              throw std::bad_alloc();
            }),
            0);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  7  in Line 0  ON 12-21-1994 AT 14:05:09\r\n");
}

// A carrier lost just as a failure is handed over: the shutdown runs first
// and records the failure in its own form; no report follows.
void ShutdownOnCarrierLoss() {
  // Reads the failure from ds, so RunDoor has to store number and location there before it lets
  // the event run. The DoorEnd then keeps control from reaching the report.
  AppendErrorLine(ErrorLineShutdownForm(ds.pendingError, ds.pendingErrorLocation));
  throw DoorEnd{0};
}

// A text from outside in an error line (a device name, say) cannot forge a
// line of its own or reach the sysop's terminal as a sequence.
TEST_F(DoorTest, ErrorLinesAreOneLineOfPlainText) {
  // The length 47 is given because the literal holds a zero byte that would otherwise end it. ESC,
  // CR, LF, zero and 0x7f each become one blank, while 0x8e stays as it is.
  AppendErrorLine(std::string("Jambline: \x1b[31m/dev/ttyS0\r\nJambline: forged\0\x7f \x8e", 47));
  EXPECT_EQ(ReadFile("JMBLIN.ERR"), "Jambline:  [31m/dev/ttyS0  Jambline: forged   \x8e\r\n");
}

TEST_F(DoorTest, CarrierLossAtTheHandOverEndsThroughTheShutdown) {
  RemoteAnsiCaller();
  // The raise only marks the event. The handler runs inside RunDoor, which turns its DoorEnd into
  // the return code.
  CarrierEventOn(ShutdownOnCarrierLoss);
  CarrierRaise();
  const int code = RunDoor([] {
    TrapScope trap(9906);
    trap.At(44);
    Fail(ErrorNumber::DeviceIoError);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  57  AT LINE  44  ON 12-21-1994 AT 14:05:09\r\n");
  EXPECT_EQ(LocalBeepCount(), 0) << "no error screen";
}

// The shutdown started at the hand-over fails in turn: that failure is the
// one reported.
void FailingShutdown() {
  // No checkpoint follows, so the entry number 9905 is the location in the expected line.
  TrapScope trap(9905);
  Fail(ErrorNumber::DiskFull);
}

TEST_F(DoorTest, FailureOfTheShutdownAtTheHandOverIsReported) {
  CarrierEventOn(FailingShutdown);
  CarrierRaise();
  EXPECT_EQ(RunDoor([] { Fail(ErrorNumber::FileNotFound); }), 0);
  // The whole file is compared: the first failure, 53, leaves no line of its own.
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  61  in Line 9905  ON 12-21-1994 AT 14:05:09\r\n");
}

TEST_F(DoorTest, WithoutARaiseTheHandOverGoesStraightToTheReport) {
  CarrierEventOn(ShutdownOnCarrierLoss);
  // A handler is installed but nothing was raised, so it does not run. Without a TrapScope the
  // location is 0.
  EXPECT_EQ(RunDoor([] { Fail(ErrorNumber::InputPastEnd); }), 0);
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  62  in Line 0  ON 12-21-1994 AT 14:05:09\r\n");
}

}  // namespace
}  // namespace door
