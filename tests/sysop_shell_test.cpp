// The sysop shell as the door runs it: the caller told to wait, the
// interpreter run (a stand-in here; the real one on a terminal is tested in
// console_shell_test and end to end), the caller's line watched, and the
// interrupted prompt given back.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "display/color_print.h"
#include "display/status_line.h"
#include "support/input_fixture.h"
#include "jmblin/input.h"
#include "jmblin/sysop_keys.h"
#include "jmblin/time_watch.h"
#include "serial/serial.h"

namespace door::test {
namespace {

const std::string kF5{'\0', static_cast<char>(scan::kF5)};

class SysopShellTest : public CallFixture {
 protected:
  void SetUp() override {
    CallFixture::SetUp();
    link_ = &Caller();
    LocalSetWindow(1, 23);
    setenv("COMSPEC", "/opt/dos/command.com", 1);
  }
  void TearDown() override {
    unsetenv("COMSPEC");
    CallFixture::TearDown();
  }
  // The shell: runs body while "the sysop is in it", then ends with result.
  void Shell(std::function<void(const std::function<void()>& watch)> body, int result = 0) {
    ConsoleUseShell([this, body, result](const std::string& program,
                                         const std::function<void()>& watch,
                                         const ShellStopCheck& stopping) {
      stopping_ = stopping;
      ran_ = program;
      ++runs_;
      sentBefore_ = link_->sent;
      if (body) body(watch);
      return result;
    });
  }
  static void ReadLine() { GetInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1); }

  TestLink* link_ = nullptr;
  std::string ran_;
  int runs_ = 0;
  std::string sentBefore_;  // what the caller had been sent when the shell started
  ShellStopCheck stopping_;  // what the shell was given to look for a stop
};

TEST_F(SysopShellTest, CallerWaitsWhileTheSysopIsInTheShellAndGetsThePromptBack) {
  ColorPrint("Your answer: ", 15, 0, 0, 0, 9, 1, 0, 0, 0, 0);
  Shell([this](const std::function<void()>&) {
    // The local screen was cleared for the shell.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenText(row), std::string(80, ' ')) << row;
    EXPECT_NE(link_->sent.find("Sysop has exited to DOS ..."), std::string::npos);
  });
  Script({{1, CallerTypes("ab")}, {2, SysopPresses(kF5)}, {3, CallerTypes("\r")},
      {4, CallerTypes("c\r")}});
  ReadLine();
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(ran_, "/opt/dos/command.com");
  EXPECT_EQ(ds.lastInput, "abc");
  const std::string after = link_->sent.substr(sentBefore_.size());
  // Centred on the third row of a cleared screen.
  EXPECT_NE(after.find("\x1b[3;25f\x1b[1;36;40mI'm back. Thanks for waiting!"), std::string::npos);
  EXPECT_NE(after.find(") to Continue "), std::string::npos);
  EXPECT_EQ(ScreenText(9, 1, 16), "Your answer: abc");
}

TEST_F(SysopShellTest, TheShellsTimeCountsButTheIdleClockStartsAgain) {
  ds.inactivityLimit = 300;
  Shell([this](const std::function<void()>&) { clock().AdvanceSeconds(600); });
  keys().Push(kF5);
  // The shell's ten minutes pass without a wait of the door's.
  CallerBytesAt({{601, "\r"}, {602, "ok\r"}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "ok");
  EXPECT_EQ(ds.timeAdjust, 0);
  EXPECT_EQ(ds.timeLeft, 50);  // ten minutes of the hour gone
}

TEST_F(SysopShellTest, TheInterruptedWaitsTimeOutCountsFromTheEndOfTheShell) {
  Shell([this](const std::function<void()>&) { clock().AdvanceSeconds(400); });
  keys().Push(kF5);
  CallerBytesAt({{401, "\r"}, {500, "x"}});
  GetInput(1, 180, 0, 0, 1, "", 0, 0, 1, 1, 0);
  EXPECT_EQ(ds.lastInput, "x");
}

TEST_F(SysopShellTest, AShellThatCannotStartIsATrappedFailure) {
  Shell(nullptr, ENOENT);
  const DoorFailure failure = FailureOf([] { SysopKey(key::kF5); });
  EXPECT_EQ(failure.errorNumber, 53);
  EXPECT_EQ(failure.location, 9906);
}

TEST_F(SysopShellTest, WithoutASysopTerminalTheShellCannotStart) {
  ConsoleUseShell(nullptr);  // headless: no terminal to run it on
  const DoorFailure failure = FailureOf([] { SysopKey(key::kF5); });
  EXPECT_EQ(failure.errorNumber, 68);  // Device unavailable
  EXPECT_EQ(failure.location, 9906);
}

TEST_F(SysopShellTest, ACallerWhoHangsUpEndsTheCallOnlyOnceTheShellIsOver) {
  CarrierEventOn(CheckCarrier);
  bool shellFinished = false;
  Shell([&](const std::function<void()>& watch) {
    link_->carrier = false;
    watch();  // notices, and leaves the ending for later
    watch();
    shellFinished = true;
  });
  keys().Push(kF5);
  EXPECT_EQ(ExpectEnd([] { ReadLine(); }), 0);
  EXPECT_TRUE(shellFinished);
  EXPECT_EQ(link_->sent.find("I'm back."), std::string::npos);
  EXPECT_EQ(link_->sent.find("Thank you for using"), std::string::npos);  // the quiet end
}

// The shell's runner is told of a termination signal (it then ends the
// shell, see the console and node console tests); the call ends after it
// as after a lost carrier, the quiet way.
TEST_F(SysopShellTest, ATerminationSignalEndsTheCallOnceTheShellIsEnded) {
  CarrierEventOn(CheckCarrier);
  SerialInstallSignals();
  int before = -1, after = -1;
  Shell([&](const std::function<void()>&) {
    before = stopping_();
    raise(SIGTERM);
    after = stopping_();
  });
  keys().Push(kF5);
  EXPECT_EQ(ExpectEnd([] { ReadLine(); }), 0);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, SIGTERM);
  EXPECT_EQ(link_->sent.find("I'm back."), std::string::npos);
  EXPECT_EQ(link_->sent.find("Thank you for using"), std::string::npos);  // the quiet end
}

TEST_F(SysopShellTest, TheWatchLeavesTheCallersTypingAlone) {
  Shell([this](const std::function<void()>& watch) {
    link_->incoming += "typed meanwhile";
    watch();
    EXPECT_EQ(link_->incoming, "typed meanwhile");
  });
  keys().Push(kF5);
  CallerBytesAt({{1, "\r"}, {2, "\r"}});
  ReadLine();
  // Read after the shell, by the continue prompt.
  EXPECT_EQ(link_->incoming, "");
  EXPECT_EQ(ds.lastInput, "");
}

}  // namespace
}  // namespace door::test
