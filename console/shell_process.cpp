// The sysop shell's process: started in a process group of its own that
// owns the terminal while it runs, so that the sysop's Ctrl-C, Ctrl-\ and
// Ctrl-Z reach the shell and never the door, and the door takes the
// terminal back when it ends (a shell leaves its own group in charge of the
// terminal when it exits).
#include "console/shell_process.h"

#include "console/child_exec.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

namespace door {

namespace {

constexpr int kWatchIntervalMs = 1000;

// Signals whose disposition the door changes (ignored, or caught by its own
// or ncurses' handlers): the shell starts with the defaults.
constexpr int kSignalsToReset[] = {SIGPIPE, SIGHUP,  SIGINT,  SIGQUIT,  SIGTERM, SIGTSTP,
                                   SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH, SIGXFSZ, SIGALRM};

// tcsetpgrp from a background group raises SIGTTOU unless it is blocked.
void GiveTerminalTo(int tty, pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  (void)tcsetpgrp(tty, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

[[noreturn]] void StartInChild(int tty, const char* program, int errorFd) {
  setpgid(0, 0);
  GiveTerminalTo(tty, getpid());
  for (int sig : kSignalsToReset) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  // A description of its own, so that flags the shell sets on its terminal
  // do not land on the door's.
  int fd = open("/dev/tty", O_RDWR);
  if (fd < 0) fd = tty;
  for (int std = 0; std <= 2; ++std) dup2(fd, std);
  ExecInChild(program, errorFd);
}

// The door's line for the sysop, on the terminal the shell owns: SIGTTOU
// blocked, so that a terminal with tostop set lets the door's write through.
void TellOnTerminal(int tty, std::string_view line) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  while (!line.empty()) {
    const ssize_t n = write(tty, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.remove_prefix(static_cast<size_t>(n));
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Waits for the child to end, running watch about once a second and
// looking for a stop whenever it wakes. A child that was stopped is given
// the terminal again and continued: nobody else would ever wake it.
void WaitWatching(pid_t pid, int tty, const std::function<void()>& watch, ShellStop& stop) {
#ifdef SYS_pidfd_open
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  const int pidFd = -1;
#endif
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (r == pid && (WIFEXITED(status) || WIFSIGNALED(status))) break;
    if (r < 0 && errno != EINTR) break;
    if (r == pid && WIFSTOPPED(status)) {
      GiveTerminalTo(tty, pid);
      kill(-pid, SIGCONT);
    }
    if (watch) watch();
    const int stopWaitMs =
        stop.Look(pid, [tty](std::string_view line) { TellOnTerminal(tty, line); });
    int waitMs = kWatchIntervalMs;
    if (stopWaitMs >= 0 && stopWaitMs < waitMs) waitMs = stopWaitMs;
    if (pidFd >= 0) {
      pollfd p{pidFd, POLLIN, 0};
      (void)poll(&p, 1, waitMs);  // a signal ends it early (EINTR)
    } else {
      usleep(static_cast<useconds_t>(std::min(waitMs, 100)) * 1000);  // without pidfd: look more often
    }
  }
  if (pidFd >= 0) close(pidFd);
}

// The terminal was hung up (the sysop's window closed, its line dropped):
// every descriptor on it reads as gone.
bool HungUp(int tty) {
  pollfd p{tty, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

}  // namespace

std::string ShellProgram() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/bin/sh";
}

int RunOnTerminal(int tty, const std::string& program, const std::function<void()>& watch,
                  const ShellStopCheck& stopping) {
  if (program.empty()) return ENOENT;
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return errno;
  pid_t foreground = tcgetpgrp(tty);
  if (foreground < 0) foreground = getpgrp();

  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(errorPipe[0]);
    close(errorPipe[1]);
    return error;
  }
  if (pid == 0) StartInChild(tty, program.c_str(), errorPipe[1]);

  close(errorPipe[1]);
  // The child does the same; whichever comes first, the group exists
  // before the terminal is handed to it.
  setpgid(pid, pid);
  GiveTerminalTo(tty, pid);
  const int error = ChildStartError(errorPipe[0]);
  close(errorPipe[0]);
  if (error == 0) {
    ShellStop stop(stopping);
    WaitWatching(pid, tty, watch, stop);
  } else {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  GiveTerminalTo(tty, foreground);
  // A hang-up while the shell owned the terminal was signalled to the
  // shell's group only. The door takes it as its own, as it would have had
  // it been in front: otherwise a run whose terminal is gone would wait on
  // for a sysop who cannot come back.
  if (HungUp(tty)) raise(SIGHUP);
  return error;
}

}  // namespace door
