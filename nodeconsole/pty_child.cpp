/*
 * Runs a program on a new pseudo-terminal and keeps the master side and the child's pid. Start
 * opens the pty, forks, and learns over a close-on-exec pipe whether the exec succeeded; only then
 * does the master become non-blocking. HangUp closes the master first, then polls Ended for the
 * exit and falls back to SIGKILL; the destructor goes through it too.
 */
#include "nodeconsole/pty_child.h"

#include "console/child_exec.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace door::nodeconsole {

namespace {

constexpr int kGraceMs = 2000;
constexpr int kGraceStepMs = 20;

winsize WinsizeOf(TerminalSize size) {
  winsize ws{};
  ws.ws_row = size.rows;
  ws.ws_col = size.cols;
  return ws;
}

[[noreturn]] void StartInChild(const char* slaveName, const char* program, const char* term,
                               int errorFd) {
  // Ignored signals and the signal mask survive exec, so both are reset here, or the program would
  // inherit the door's settings.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setsid();
  // Opened by a session leader without a terminal, the pty becomes its
  // controlling terminal.
  const int slave = open(slaveName, O_RDWR);
  if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) ReportStartFailure(errno, errorFd);
  for (int std = 0; std <= 2; ++std) dup2(slave, std);
  // When the slave itself landed on 0, 1 or 2, closing it would take away a standard stream.
  if (slave > 2) close(slave);
  if (*term != '\0') setenv("TERM", term, 1);
  ExecInChild(program, errorFd);
}

}  // namespace

int PtyChild::Start(const std::string& program, TerminalSize size, const std::string& term) {
  if (program.empty()) return ENOENT;
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return errno;
  const char* slaveName = nullptr;
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || (slaveName = ptsname(master_)) == nullptr) {
    const int error = errno;
    close(master_);
    master_ = -1;
    return error;
  }
  const winsize ws = WinsizeOf(size);
  ioctl(master_, TIOCSWINSZ, &ws);
  // ptsname returns a pointer to static storage, so the name is copied before the fork.
  const std::string slave = slaveName;

  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    const int error = errno;
    HangUp();
    return error;
  }
  pid_ = fork();
  if (pid_ < 0) {
    const int error = errno;
    close(errorPipe[0]);
    close(errorPipe[1]);
    // pid_ is -1 here, so HangUp only closes the master and does not wait.
    HangUp();
    return error;
  }
  if (pid_ == 0) StartInChild(slave.c_str(), program.c_str(), term.c_str(), errorPipe[1]);
  // Once the parent's write end is closed, a successful exec closes the last one, and the read end
  // sees end of file.
  close(errorPipe[1]);
  const int error = ChildStartError(errorPipe[0]);
  close(errorPipe[0]);
  if (error != 0) {
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    HangUp();
    return error;
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return 0;
}

void PtyChild::Resize(TerminalSize size) {
  if (master_ < 0) return;
  const winsize ws = WinsizeOf(size);
  ioctl(master_, TIOCSWINSZ, &ws);
}

bool PtyChild::Ended() {
  if (pid_ < 0) return true;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_ || (r < 0 && errno == ECHILD)) {
    pid_ = -1;
    return true;
  }
  return false;
}

void PtyChild::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (pid_ < 0) return;
  for (int waited = 0; waited < kGraceMs; waited += kGraceStepMs) {
    if (Ended()) return;
    poll(nullptr, 0, kGraceStepMs);
  }
  // setsid made the child's pid its group id as well, so the negated pid reaches the whole group.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

PtyChild::~PtyChild() { HangUp(); }

}  // namespace door::nodeconsole
