// The sysop shell's process: started in a process group of its own that
// owns the terminal while it runs, so that the sysop's Ctrl-C, Ctrl-\ and
// Ctrl-Z reach the shell and never the door, and the door takes the
// terminal back when it ends (a shell leaves its own group in charge of the
// terminal when it exits).
//
// A start that fails (no such program, not executable) is told apart from a
// program that ran and failed by a close-on-exec pipe: the child writes its
// errno there when exec fails, and an exec that succeeds closes it unwritten.
#include "console/shell_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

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

// Every descriptor above 2 is closed by the exec (the error pipe included).
void CloseOthersOnExec() {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  const long most = sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (most > 0 && most < 65536 ? most : 1024); ++fd)
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
}

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '/' && p[1] != '\0') base = p + 1;
  return base;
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
  CloseOthersOnExec();
  execlp(program, BaseName(program), static_cast<char*>(nullptr));
  const int error = errno;
  (void)!write(errorFd, &error, sizeof error);
  _exit(127);
}

// 0 when the child's exec succeeded, else its errno.
int StartError(int readFd) {
  int error = 0;
  ssize_t n;
  do {
    n = read(readFd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// Waits for the child to end, running watch about once a second. A child
// that was stopped is given the terminal again and continued: nobody else
// would ever wake it.
void WaitWatching(pid_t pid, int tty, const std::function<void()>& watch) {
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
    if (pidFd >= 0) {
      pollfd p{pidFd, POLLIN, 0};
      (void)poll(&p, 1, kWatchIntervalMs);
    } else {
      usleep(100 * 1000);  // without pidfd: look more often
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

int RunOnTerminal(int tty, const std::string& program, const std::function<void()>& watch) {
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
  const int error = StartError(errorPipe[0]);
  close(errorPipe[0]);
  if (error == 0) {
    WaitWatching(pid, tty, watch);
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
