// The shutdown: goodbye texts and their centring, write-back, log-off and
// hang-up, the pending error line, release of the link, exit codes, and a
// carrier lost while the shutdown runs.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_error.h"
#include "base/door_state.h"
#include "support/case_names.h"
#include "console/console.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "jmblin/time_watch.h"
#include "support/sample_door_sys.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/door_test.h"
#include "support/failure.h"

namespace door::test {
namespace {

// Runs the shutdown on a test link and a manual clock, then checks what the caller was sent, the
// screen, the files left behind and the exit code. DoorSysCaller fills ds as for a call in
// progress; tests change single fields after it and before ExpectEnd, because DoorExit decides by
// drop file type, local mode, opened link and pending error. Tests of a lost carrier also arm
// CheckCarrier with CarrierEventOn, and most cause the loss from inside the shutdown, through the
// link or the clock's wait hook.
class DoorExitTest : public DoorTest {
 protected:
  // A remote caller announced in DOOR.SYS, its link opened by start-up.
  TestLink& DoorSysCaller() {
    TestLink& link = RemoteAnsiCaller();
    ds.doorName = "BBS Kivo";
    ds.bbsName = "Kivo BBS";
    ds.userName = "JOHN Q PUBLIC";
    ds.firstName = "JOHN";
    ds.dropFileType = DropFileType::DoorSys;
    ds.dropFilePath = "DOOR.SYS";
    ds.connectSpeed = "38400";
    ds.comPortName = "COM1:";
    ds.comPort = 1;
    ds.minutesUsed = 12;
    ds.timeLeft = 48;
    ds.exitOnCarrierLoss = 1;
    // The shutdown closes the link only when this is set; LinkNotOpenedByStartUpIsLeftAlone clears
    // it to show the other case.
    ds.linkOpened = 1;
    return link;
  }

  static bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  static bool ScreenShows(const std::string& text) {
    // Rows are searched one by one, so a text that runs over two rows is not found.
    for (int row = 1; row <= 25; ++row) {
      if (Holds(ScreenText(row), text)) return true;
    }
    return false;
  }
};

struct AnswerCase {
  const char* answer;
  bool goodbye;
  bool logOff;
  int exitCode;
};

// Without this overload the test framework would print the raw bytes of the struct. PrintToString
// adds quotes, which keeps the empty answer visible.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.answer); }

class AnswerTest : public DoorExitTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, AnswerChoosesGoodbyeAndLogOffWithoutRegardToCase) {
  const AnswerCase& c = GetParam();
  TestLink& link = DoorSysCaller();

  EXPECT_EQ(ExpectEnd([&] { DoorExit(c.answer); }), c.exitCode);

  EXPECT_EQ(Holds(link.sent, "Thank you for using"), c.goodbye);
  EXPECT_EQ(Holds(link.sent, "Please wait while"), c.goodbye);
  EXPECT_EQ(Holds(link.sent, "Minutes Used: 12"), c.logOff);
  EXPECT_EQ(Holds(link.sent, "Thanks for calling, JOHN!"), c.logOff);
  EXPECT_EQ(ds.logOffRequested, c.logOff ? 1 : 0);
  // Setting up the caller creates no DOOR.SYS, so its presence shows that the write-back ran.
  EXPECT_TRUE(std::filesystem::exists(dir() / "DOOR.SYS"));  // every answer writes back
  EXPECT_FALSE(link.open);
  EXPECT_EQ(ds.linkOpened, 0);
}

// The answer is compared as a whole: "YES" is not "Y", and like the empty answer it ends the door
// quietly with 0, just as "N" does.
INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest,
                         ::testing::Values(AnswerCase{"Y", true, false, 0},
                                           AnswerCase{"y", true, false, 0},
                                           AnswerCase{"N", false, false, 0},
                                           AnswerCase{"n", false, false, 0},
                                           AnswerCase{"G", false, true, 62},
                                           AnswerCase{"g", false, true, 62},
                                           AnswerCase{"X", false, false, 0},
                                           AnswerCase{"", false, false, 0},
                                           AnswerCase{"YES", false, false, 0}),
                         [](const auto& p) { return CaseName(p.index, p.param.answer); });

// A line of L characters gets (80 - L) / 2 blanks, with L counting the fixed words too: "Thank you
// for using " has 20 characters, so "BBS Kivo" makes 28. Halves go to the even number, which is
// why 22.5 becomes 22 but 25.5 becomes 26.
struct CentringCase {
  const char* doorName;
  const char* bbsName;
  size_t thanksBlanks;
  size_t reloadBlanks;
};

void PrintTo(const CentringCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.doorName) << " on " << ::testing::PrintToString(c.bbsName);
}

class CentringTest : public DoorExitTest, public ::testing::WithParamInterface<CentringCase> {};

TEST_P(CentringTest, CallerWithoutAnsiGetsLeadingBlanksRoundedHalfToEven) {
  const CentringCase& c = GetParam();
  TestLink& link = DoorSysCaller();
  // Without ANSI there is no cursor positioning, so the centring has to appear as blanks in the
  // text sent.
  ds.ansiDetected = 0;
  ds.doorName = c.doorName;
  ds.bbsName = c.bbsName;

  ExpectEnd([] { DoorExit("Y"); });

  // The name needs at least one character that is not blank, or substr would throw on npos. "
  // Kivo BBS  " becomes "Kivo BBS  " here and "Kivo BBS" on the next line, where the + 1 turns the
  // last index, 7, into the length 8.
  const std::string bbs = std::string(c.bbsName).substr(std::string(c.bbsName).find_first_not_of(' '));
  const std::string trimmed = bbs.substr(0, bbs.find_last_not_of(' ') + 1);
  const std::string expected = "\r\n" + std::string(c.thanksBlanks, ' ') + "Thank you for using " +
                               c.doorName + "\r\n" + "\r\n" + std::string(c.reloadBlanks, ' ') +
                               "Please wait while " + trimmed + " reloads." + " \r\n";
  // Just the beginning is compared; whatever the shutdown sends after the reload line is left
  // open.
  EXPECT_EQ(link.sent.substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CentringTest,
    ::testing::Values(
        // L = 28: 52 / 2 = 26. BBS name 8 characters: L = 35, 22.5 rounds to 22.
        CentringCase{"BBS Kivo", "Kivo BBS", 26, 22},
        // L = 29: 25.5 rounds to 26. BBS name measured without its blanks.
        CentringCase{"Nine Char", "  Kivo BBS  ", 26, 22},
        // L = 31: 24.5 rounds to 24. BBS name 9 characters: L = 36, 22.
        CentringCase{"Eleven Char", "Nine Char", 24, 22},
        // Long names: L is at most 78, one blank.
        CentringCase{"A door name that is sixty characters long, give or take one",
                     "A BBS name that is far too long to fit on the reload line at all", 1, 1}),
    [](const auto& p) { return CaseName(p.index, p.param.doorName); });

TEST_F(DoorExitTest, AnsiCallerGetsTheGoodbyeCentredByColorPrint) {
  TestLink& link = DoorSysCaller();

  ExpectEnd([] { DoorExit("Y"); });

  // 28 visible characters on 80 columns start in column 26.
  EXPECT_TRUE(Holds(link.sent, ";26f\x1b[1;33;40mThank you for using "));
  // The column already comes from the cursor position, so blanks in front would shift the text a
  // second time.
  EXPECT_FALSE(Holds(link.sent, "      Thank you"));
}

TEST_F(DoorExitTest, ReloadLineIsBrightCyanAndEndedByAWhiteBlank) {
  TestLink& link = DoorSysCaller();

  ExpectEnd([] { DoorExit("Y"); });

  EXPECT_TRUE(Holds(link.sent, "\x1b[1;36;40mPlease wait while "));
  // The reload line itself has no line break; the blank after it ends it.
  const size_t reloads = link.sent.find(" reloads.\x1b[0m");
  ASSERT_NE(reloads, std::string::npos);
  // 13 is the length of the text searched for: 9 characters of " reloads." and 4 of the colour
  // reset.
  const std::string rest = link.sent.substr(reloads + 13);
  const std::string whiteBlank = "\x1b[1;37;40m \x1b[0m\r\n";
  const size_t blank = rest.find(whiteBlank);
  ASSERT_NE(blank, std::string::npos) << rest;
  // The first line break has to be the one that closes the white blank, hence the step back by its
  // two characters. An earlier one would mean that the reload line had ended itself.
  EXPECT_EQ(rest.find("\r\n"), blank + whiteBlank.size() - 2) << rest;
  EXPECT_EQ(rest.size(), blank + whiteBlank.size()) << rest;
}

TEST_F(DoorExitTest, LogOffLinesFollowABlankLineEachInTheirColours) {
  TestLink& link = DoorSysCaller();

  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), 62);

  // The whole output is compared, so a goodbye text would fail here as well. The blank line moves
  // the cursor from row 1 to row 2, the minutes line and the next blank line take it on to row 4,
  // and the position sequences must agree with that.
  EXPECT_EQ(link.sent,
            "\r\n\x1b[2;1f\x1b[1;36;40mMinutes Used: 12\x1b[0m\r\n"
            "\r\n\x1b[4;1f\x1b[1;32;40mThanks for calling, JOHN!\x1b[0m\r\n"
            "ATH1\r\n");
}

TEST_F(DoorExitTest, LogOffHangsUpTheModemAndEndsWith62ForDoorSys) {
  TestLink& link = DoorSysCaller();
  CarrierEventOn(CheckCarrier);
  // Starting with the present state gives back() an element to read and makes the first change
  // count as a change.
  std::vector<bool> dtrSeen = {link.dtr};
  // DTR can be watched only while the shutdown waits, as it is up again by the end. Storing
  // changes alone keeps the list at up, down, up, however many waits there are.
  clock().onWait = [&](ManualClock&) {
    if (link.dtr != dtrSeen.back()) dtrSeen.push_back(link.dtr);
  };

  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), 62);

  EXPECT_EQ(dtrSeen, (std::vector<bool>{true, false, true}));
  const std::string tail = "ATH1\r\n";
  ASSERT_GE(link.sent.size(), tail.size());
  EXPECT_EQ(link.sent.substr(link.sent.size() - tail.size()), tail);
  // The hang-up's waits run on the manual clock, so these eight seconds cost the test no real
  // time.
  EXPECT_EQ(clock().ElapsedMs(), 8000);
  EXPECT_FALSE(CarrierEventEnabled());
  EXPECT_FALSE(link.open);
}

TEST_F(DoorExitTest, CarrierLostDuringTheHangUpStartsNoSecondShutdown) {
  TestLink& link = DoorSysCaller();
  CarrierEventOn(CheckCarrier);
  // Hanging up makes the carrier drop by itself, so a loss during these waits is expected and must
  // not enter the shutdown again.
  clock().onWait = [&](ManualClock&) { link.carrier = false; };

  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), 62);

  EXPECT_FALSE(ScreenShows("Carrier lost ..."));
}

class LogOffExitCodeTest : public DoorExitTest,
                           public ::testing::WithParamInterface<std::pair<DropFileType, int>> {};

TEST_P(LogOffExitCodeTest, DependsOnTheDropFileType) {
  DoorSysCaller();
  ds.dropFileType = GetParam().first;

  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), GetParam().second);
}

// The code for a log-off depends on the drop file: 1 for CALLINFO.BBS and USERINFO.DAT, 62 for the
// other three types listed.
INSTANTIATE_TEST_SUITE_P(Types, LogOffExitCodeTest,
                         ::testing::Values(std::pair<DropFileType, int>{DropFileType::CallinfoBbs, 1},
                                           std::pair<DropFileType, int>{DropFileType::UserinfoDat, 1},
                                           std::pair<DropFileType, int>{DropFileType::DoorSys, 62},
                                           std::pair<DropFileType, int>{DropFileType::GtuserBbs, 62},
                                           std::pair<DropFileType, int>{DropFileType::TribbsSys, 62}),
                         [](const auto& p) {
                           return CaseName(p.index, "type" + std::to_string(static_cast<int>(p.param.first)));
                         });

TEST_F(DoorExitTest, LocalCommandLineReturnsToDosWithoutWritingBack) {
  TestLink& link = DoorSysCaller();
  // The word "local" on the command line takes a shorter way out than ds.localMode, which stays
  // unset here: even the answer "G" counts for nothing, and logOffRequested remains 0.
  SetCommandTail("c:\\door\\kivo.cfg local");

  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), 0);

  EXPECT_TRUE(ScreenShows("Returning you to DOS"));
  EXPECT_FALSE(std::filesystem::exists(dir() / "DOOR.SYS"));
  EXPECT_FALSE(Holds(link.sent, "Thank you"));
  EXPECT_FALSE(Holds(link.sent, "ATH1"));
  EXPECT_EQ(ds.logOffRequested, 0);
}

TEST_F(DoorExitTest, LocalModeFromTheDropFileWritesBackButLeavesTheLinkAlone) {
  TestLink& link = DoorSysCaller();
  ds.localMode = 1;
  // Closes are compared with a count taken beforehand, so those made while setting up the caller
  // don't matter.
  const int closesBefore = link.closes;

  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), 62);

  EXPECT_TRUE(std::filesystem::exists(dir() / "DOOR.SYS"));
  EXPECT_TRUE(link.dtr);
  EXPECT_FALSE(Holds(link.sent, "ATH1"));
  EXPECT_TRUE(link.open);
  EXPECT_EQ(link.closes, closesBefore);
  // No time has passed, so none of the hang-up's waits ran, although the exit code is still that
  // of a log-off.
  EXPECT_EQ(clock().ElapsedMs(), 0);
}

TEST_F(DoorExitTest, LinkNotOpenedByStartUpIsLeftAlone) {
  TestLink& link = DoorSysCaller();
  ds.linkOpened = 0;
  const int closesBefore = link.closes;

  ExpectEnd([] { DoorExit("N"); });

  EXPECT_EQ(link.closes, closesBefore);
}

TEST_F(DoorExitTest, PendingErrorIsRecordedInTheShutdownForm) {
  DoorSysCaller();
  ds.pendingError = 53;
  ds.pendingErrorLocation = 30;

  EXPECT_EQ(ExpectEnd([] { DoorExit("N"); }), 0);

  // The shutdown writes "AT LINE", while an error ended at the drop file reader is recorded with
  // "in Line".
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  53  AT LINE  30  ON 12-21-1994 AT 14:05:09\r\n");
  // The number is cleared once recorded; left standing, it could be written again by a second pass
  // through the shutdown.
  EXPECT_EQ(ds.pendingError, 0);
}

TEST_F(DoorExitTest, CarrierLostWhileAFailureIsHandedOverRecordsTheShutdownForm) {
  DoorSysCaller();
  CarrierEventOn(CheckCarrier);

  // The plus sign turns the lambda into a plain function pointer. The carrier event is raised
  // before Fail, so both are pending when the failure is handed over; 57 and 0 in the line below
  // are the failure's number and the scope's location.
  EXPECT_EQ(RunDoor(+[] {
              TrapScope scope(0);
              CarrierRaise();
              Fail(ErrorNumber::DeviceIoError);
            }),
            0);

  // The carrier check ended the door first; its shutdown wrote the line.
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  57  AT LINE  0  ON 12-21-1994 AT 14:05:09\r\n");
  EXPECT_TRUE(std::filesystem::exists(dir() / "DOOR.SYS"));
}

TEST_F(DoorExitTest, NoPendingErrorLeavesTheErrorFileAlone) {
  DoorSysCaller();

  ExpectEnd([] { DoorExit("Y"); });

  EXPECT_FALSE(std::filesystem::exists(dir() / "JMBLIN.ERR"));
}

TEST_F(DoorExitTest, CarrierLostDuringTheGoodbyeEndsThroughTheCarrierCheckOnce) {
  TestLink& link = DoorSysCaller();
  // The carrier goes while the goodbye is still being sent, so the check has to break into a
  // shutdown that is already running.
  link.dropCarrierAfter = 10;
  CarrierEventOn(CheckCarrier);

  EXPECT_EQ(ExpectEnd([] { DoorExit("Y"); }), 0);

  // Columns 20 to 35 are exactly the 16 characters of the message.
  EXPECT_EQ(ScreenText(10, 20, 35), "Carrier lost ...");
  EXPECT_TRUE(std::filesystem::exists(dir() / "DOOR.SYS"));
  EXPECT_FALSE(CarrierEventEnabled());
  EXPECT_FALSE(link.open);
}

TEST_F(DoorExitTest, CarrierLostAfterTheWriteBackDoesNotWriteItAgain) {
  TestLink& link = DoorSysCaller();
  // No writer for this type: the write-back shows its banner for 4 seconds,
  // and the carrier goes during that wait.
  ds.dropFileType = DropFileType::None;
  CarrierEventOn(CheckCarrier);
  // The hook also raises the event, so the carrier check gets its turn during this wait and enters
  // the shutdown a second time.
  clock().onWait = [&](ManualClock&) {
    link.carrier = false;
    CarrierRaise();
  };

  EXPECT_EQ(ExpectEnd([] { DoorExit("N"); }), 0);

  EXPECT_EQ(ScreenText(10, 20, 35), "Carrier lost ...");  // the second entry ran
  // A second write-back would show its banner again and bring the total to 8000.
  EXPECT_EQ(clock().ElapsedMs(), 4000);                   // one write-back only
}

}  // namespace
}  // namespace door::test
