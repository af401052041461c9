// A door's whole call through RunDoorProgram, with a body that never passes
// a step boundary of its own: the framework's output routines, its waits and
// its Delay take the carrier loss, and the call ends quietly with the drop
// file written back, wherever in the body the caller hung up.
#include <functional>
#include <string>

#include "jmblin/door_program.h"
#include "kivo/door.h"
#include "support/kivo_caller.h"
#include "support/sample_door_sys.h"
#include "support/door_test.h"

namespace door {
namespace {

// Runs whole door calls in-process and checks how they end. RunCall writes the config and drop
// file, links a scripted caller and hands the test's body to RunDoorProgramOn. Each hang-up test
// arms the loss from inside its body, by dropCarrierAfter or dropAtNextWait_, so the call has
// already started when the line goes. The tests then compare the exit code, the body's own
// counters, the rewritten DOOR.SYS and the text in link_->sent.
class DoorProgramTest : public test::DoorTest {
 protected:
  // A remote caller in FOSSIL mode whose terminal answers the ANSI probe.
  int RunCall(const DoorBody& body) {
    WriteFile("wall.cfg", "DOOR.SYS\r\nHarbour Lights\r\nMax\r\nHolloway\r\n");
    WriteFile("DOOR.SYS", test::SampleDoorSys());
    link_ = &UseTestLink();
    // The script is empty, so a test that waits for a key relies on the hang-up to end that wait.
    reader_ = std::make_unique<test::ScriptedReader>(std::deque<std::string>{}, *link_, true);
    reader_->Install(clock());
    // Install has to come first: the handler on the clock at this point is kept and runs at the
    // start of each wait, before the carrier can fall. Assigning onWait without it would lose that
    // handler.
    auto probes = std::move(clock().onWait);
    clock().onWait = [this, probes](ManualClock& c) {
      probes(c);
      // The flag is cleared as it fires, so droppedAtMs_ keeps the time of the first wait after
      // arming and later waits leave it alone.
      if (dropAtNextWait_) {
        dropAtNextWait_ = false;
        link_->carrier = false;
        droppedAtMs_ = c.ElapsedMs();
      }
    };
    char arg0[] = "wall", arg1[] = "wall.cfg", arg2[] = "/FD";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    const DoorIdentity identity{.name = "Test Wall", .shortName = "WALL", .version = "1.0"};
    return RunDoorProgramOn(3, argv, identity, body, CallPlatform::kInProcessTest);
  }

  // The drop file as the door wrote it back, with the field the body set.
  bool DropFileWrittenBack() { return ReadFile("DOOR.SYS").find("KEPT BY THE DOOR") != std::string::npos; }
  bool SaidGoodbye() const { return link_->sent.find("Thank you for using") != std::string::npos; }

  // Not owned, and null until RunCall sets it; bodies may use it because they run inside RunCall.
  TestLink* link_ = nullptr;
  std::unique_ptr<test::ScriptedReader> reader_;
  bool dropAtNextWait_ = false;
  // -1 means that no wait has dropped the carrier yet.
  int64_t droppedAtMs_ = -1;
};

TEST_F(DoorProgramTest, CarrierLostDuringALongColorPrintEndsTheCallAfterIt) {
  const std::string longText(3000, 'x');
  int prints = 0;
  bool bodyFinished = false;
  const int code = RunCall([&] {
    ds.comment = "KEPT BY THE DOOR";
    // 1000 lies within the 3000 characters of one print, so the loss meets the first print and the
    // count below stays 0.
    link_->dropCarrierAfter = 1000;
    for (int i = 0; i < 20; ++i) {
      ColorPrint(longText, {.fg = Color::kYellow});
      ++prints;
    }
    bodyFinished = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(bodyFinished);
  EXPECT_EQ(prints, 0) << "the call ends as the print that met the hang-up returns";
  EXPECT_TRUE(DropFileWrittenBack());
  EXPECT_FALSE(SaidGoodbye()) << "a hang-up ends quietly";
}

TEST_F(DoorProgramTest, CarrierLostDuringADelayEndsTheCallWithinASecond) {
  int delays = 0;
  bool bodyFinished = false;
  const int code = RunCall([&] {
    ds.comment = "KEPT BY THE DOOR";
    ColorPrint("Waiting a while", {});
    // Armed after the print, so that a wait inside ColorPrint cannot use up the flag meant for
    // Delay.
    dropAtNextWait_ = true;
    for (int i = 0; i < 20; ++i) {
      Delay(30);
      ++delays;
    }
    bodyFinished = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(bodyFinished);
  EXPECT_EQ(delays, 0);
  // Without a recorded drop the subtraction below would start from -1 and measure nothing useful.
  ASSERT_GE(droppedAtMs_, 0);
  // The clock is read after RunCall returns, so the limit of 1000 ms covers the closing of the
  // call as well as the broken-off Delay.
  EXPECT_LE(clock().ElapsedMs() - droppedAtMs_, 1000) << "not the whole 30 s pause";
  EXPECT_TRUE(DropFileWrittenBack());
  EXPECT_FALSE(SaidGoodbye());
}

TEST_F(DoorProgramTest, CarrierLostDuringAKeyWaitEndsTheCallFromTheWait) {
  int answers = 0;
  bool bodyFinished = false;
  const int code = RunCall([&] {
    ds.comment = "KEPT BY THE DOOR";
    dropAtNextWait_ = true;
    for (int i = 0; i < 20; ++i) {
      GetInput({.maxLen = 20, .prompt = "Your line: ", .echo = true});
      ++answers;
    }
    bodyFinished = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(bodyFinished);
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(DropFileWrittenBack());
  EXPECT_FALSE(SaidGoodbye());
}

TEST_F(DoorProgramTest, ABodyThatReturnsEndsTheCallNormally) {
  const int code = RunCall([&] {
    ds.comment = "KEPT BY THE DOOR";
    ColorPrint("Hello", {.newline = true});
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(DropFileWrittenBack());
  EXPECT_TRUE(SaidGoodbye());
  EXPECT_NE(link_->sent.find("Test Wall"), std::string::npos);
}

TEST_F(DoorProgramTest, HelpAndVersionComeFromTheIdentity) {
  const DoorIdentity identity{.name = "Test Wall", .shortName = "WALL", .version = "2.5"};
  char arg0[] = "wall", help[] = "--help", version[] = "--version";
  char* helpArgv[] = {arg0, help, nullptr};
  char* versionArgv[] = {arg0, version, nullptr};
  // The program name comes out in lower case, as in argv[0], and not as the shortName "WALL".
  EXPECT_EQ(IdentityHelpOrVersion(2, versionArgv, identity), "wall 2.5\n");
  const auto text = IdentityHelpOrVersion(2, helpArgv, identity);
  ASSERT_TRUE(text);
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test and
  // the rest of the help text may change freely.
  EXPECT_EQ(text->rfind("usage: wall <config> [/FD] [/S<n>] [/U | /UA]", 0), 0u) << *text;
  char config[] = "wall.cfg";
  char* callArgv[] = {arg0, config, help, nullptr};
  EXPECT_FALSE(IdentityHelpOrVersion(3, callArgv, identity)) << "only as the whole command line";
}

}  // namespace
}  // namespace door
