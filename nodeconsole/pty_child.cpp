// A start that fails (no such program, not executable) is told apart from a
// program that ran and failed by a close-on-exec pipe: the child writes its
// errno there when exec fails, and an exec that succeeds closes it unwritten.
#include "nodeconsole/pty_child.h"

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

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '/' && p[1] != '\0') base = p + 1;
  return base;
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

[[noreturn]] void StartInChild(const char* slaveName, const char* program, const char* term,
                               int errorFd) {
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int error = 0;
  setsid();
  // Opened by a session leader without a terminal, the pty becomes its
  // controlling terminal.
  const int slave = open(slaveName, O_RDWR);
  if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) {
    error = errno;
  } else {
    for (int std = 0; std <= 2; ++std) dup2(slave, std);
    if (slave > 2) close(slave);
    if (*term != '\0') setenv("TERM", term, 1);
    CloseOthersOnExec();
    execlp(program, BaseName(program), static_cast<char*>(nullptr));
    error = errno;
  }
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
    HangUp();
    return error;
  }
  if (pid_ == 0) StartInChild(slave.c_str(), program.c_str(), term.c_str(), errorPipe[1]);
  close(errorPipe[1]);
  const int error = StartError(errorPipe[0]);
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
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

PtyChild::~PtyChild() { HangUp(); }

}  // namespace door::nodeconsole
