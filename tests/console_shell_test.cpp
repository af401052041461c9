// The sysop's command interpreter on the console: which program, how it is
// run on the sysop's terminal, and the view stepping aside for it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/shell_process.h"
#include "support/pty_child.h"

namespace door {
namespace {

using test::Pty;
using test::RunChild;

// Sets or removes an environment variable for one test, and puts it back.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ShellProgram, ComspecThenShellThenBinSh) {
  struct Case {
    std::optional<std::string> comspec, shell;
    std::string program;
  };
  const Case cases[] = {
      {"/usr/bin/zsh", "/bin/bash", "/usr/bin/zsh"},
      {std::nullopt, "/bin/bash", "/bin/bash"},
      {"", "/bin/bash", "/bin/bash"},
      {std::nullopt, std::nullopt, "/bin/sh"},
      {"", "", "/bin/sh"},
  };
  for (const Case& c : cases) {
    EnvVar comspec("COMSPEC", c.comspec);
    EnvVar shell("SHELL", c.shell);
    EXPECT_EQ(ShellProgram(), c.program) << c.comspec.value_or("(unset)") << " "
                                         << c.shell.value_or("(unset)");
  }
}

TEST(ConsoleShell, WithoutASysopTerminalItCannotStart) {
  ConsoleReset();
  bool watched = false;
  EXPECT_EQ(ConsoleRunShell("/bin/sh", [&] { watched = true; }), ENXIO);
  EXPECT_FALSE(watched);
}

TEST(ConsoleShell, AnInstalledRunnerIsUsedUntilTheReset) {
  ConsoleReset();
  std::string ran;
  ConsoleUseShell([&](const std::string& program, const std::function<void()>& watch,
                      const ShellStopCheck&) {
    ran = program;
    watch();
    return 0;
  });
  int watched = 0;
  EXPECT_EQ(ConsoleRunShell("/bin/zsh", [&] { ++watched; }), 0);
  EXPECT_EQ(ran, "/bin/zsh");
  EXPECT_EQ(watched, 1);
  ConsoleReset();
  EXPECT_EQ(ConsoleRunShell("/bin/zsh", {}), ENXIO);
}

// The real thing, in a child that has a pty as its controlling terminal and
// the view up on it. The "shell" is a script that reports what it was given
// and waits until the door has watched its line at least once.
class ShellOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    char tmpl[] = "/tmp/shelltest.XXXXXX";
    dir_ = mkdtemp(tmpl);
    script_ = dir_ / "shell.sh";
    std::ofstream(script_) << "#!/bin/sh\n"
                              "cd \"$OUT\"\n"
                              "stty -g > during\n"
                              "[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo yes > terminal\n"
                              // Fields 5 and 8 of stat: own group, terminal's foreground group.
                              "read -r _ _ _ _ group _ _ foreground _ < /proc/$$/stat\n"
                              "[ \"$group\" = \"$foreground\" ] && [ \"$group\" = $$ ] && "
                              "echo yes > foreground\n"
                              "[ -e /proc/$$/fd/57 ] || echo yes > no-leak\n"
                              "grep '^SigIgn:' /proc/$$/status | tr -d ' \\t' > ignored\n"
                              "while [ ! -e watched ]; do sleep 0.02; done\n"
                              "exit 3\n";
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Read(const char* name) const {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Pty pty_;
  std::filesystem::path dir_;
  std::filesystem::path script_;
};

TEST_F(ShellOnPty, RunsInTheTerminalsOwnModesAsItsForegroundJob) {
  const std::string out = dir_.string();
  const std::string script = script_.string();
  const int rc = RunChild(
      [&] {
        const int slave = pty_.BecomeSession("xterm");
        setenv("OUT", out.c_str(), 1);
        if (std::system("stty -g > \"$OUT/before\"") != 0) return 1;
        // A descriptor the door holds open (as it holds the caller's line):
        // the shell must not inherit it.
        if (dup2(slave, 57) != 57) return 1;
        signal(SIGPIPE, SIG_IGN);
        if (!ConsoleStartView(-1)) return 2;
        int failed = 0;
        termios raw{};
        tcgetattr(slave, &raw);
        if ((raw.c_lflag & ICANON) != 0) failed |= 4;  // the view's own modes

        const int result = ConsoleRunShell(script, [&] {
          std::ofstream(out + "/watched") << "yes\n";
        });
        if (result != 0) failed |= 8;  // its exit status is not a start failure
        if (tcgetpgrp(slave) != getpgrp()) failed |= 16;
        termios after{};
        tcgetattr(slave, &after);
        if ((after.c_lflag & ICANON) != 0) failed |= 32;  // the view took it back
        if (!ConsoleHasView()) failed |= 64;

        // A program that cannot be started: its errno, and everything back.
        if (ConsoleRunShell(out + "/no-such-shell", {}) != ENOENT) failed |= 128;
        if (tcgetpgrp(slave) != getpgrp()) failed |= 256;
        ConsoleStopView();
        return failed;
      },
      pty_.master());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Read("during"), Read("before"));
  EXPECT_FALSE(Read("before").empty());
  EXPECT_EQ(Read("terminal"), "yes\n");
  EXPECT_EQ(Read("foreground"), "yes\n");
  EXPECT_EQ(Read("no-leak"), "yes\n");
  EXPECT_EQ(Read("ignored"), "SigIgn:0000000000000000\n");
}

// A termination signal while the shell runs: the shell is not waited for.
// The script ignores SIGHUP, so it lasts until the SIGKILL that follows;
// it is still there a second after the stop (the sysop has time to read
// the line) and never reaches its end.
TEST_F(ShellOnPty, ATerminationSignalHangsTheShellUpAndKillsItIfItStays) {
  const std::string out = dir_.string();
  const std::string script = (dir_ / "stays.sh").string();
  std::ofstream(script) << "#!/bin/sh\n"
                           "cd \"$OUT\"\n"
                           "trap '' HUP\n"
                           "sleep 1\n"
                           "echo yes > graced\n"
                           "sleep 20\n"
                           "echo yes > outlived\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const int rc = RunChild(
      [&] {
        const int slave = pty_.BecomeSession("xterm");
        setenv("OUT", out.c_str(), 1);
        signal(SIGPIPE, SIG_IGN);
        if (!ConsoleStartView(-1)) return 2;
        int failed = 0;
        if (ConsoleRunShell(script, {}, [] { return SIGTERM; }) != 0) failed |= 4;
        if (tcgetpgrp(slave) != getpgrp()) failed |= 8;  // the terminal is the door's again
        ConsoleStopView();
        return failed;
      },
      pty_.master());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Read("graced"), "yes\n");
  EXPECT_EQ(Read("outlived"), "");
}

TEST(ShellStopNotice, NamesTheSignalAndTheGrace) {
  EXPECT_EQ(ShellStop::Notice(SIGTERM),
            "\r\nkivo: the door got SIGTERM; this shell will be hung up in 3 "
            "seconds.\r\n");
  // It fits a line of 80 columns, whichever signal it names.
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    const std::string line = ShellStop::Notice(signal);
    EXPECT_LE(line.size() - 4, 79u) << line;
  }
  EXPECT_NE(ShellStop::Notice(SIGHUP).find(" SIGHUP;"), std::string::npos);
}

}  // namespace
}  // namespace door
