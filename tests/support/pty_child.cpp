/*
 * Forks a child to run test code and lets the parent watch it through a pseudo-terminal. A Pty
 * made before the fork leaves the master open in both processes: the child's body calls
 * BecomeSession to take the slave, while RunChild keeps reading the master, since a child whose
 * output goes undrained would block once the terminal's buffer fills.
 */
#include "support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "console/console.h"

namespace door::test {

int RunChild(const std::function<int()>& body, int master, std::string_view toType) {
  const pid_t pid = fork();
  // _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
  // run or be flushed twice.
  if (pid == 0) _exit(body());
  bool typed = toType.empty();
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    // Until the child opens the terminal the master reports a hang-up.
    if (master < 0 || poll(&p, 1, 10) <= 0 || read(master, buf, sizeof buf) <= 0) {
      usleep(5000);
      continue;
    }
    if (!typed) typed = write(master, toType.data(), toType.size()) == static_cast<ssize_t>(toType.size());
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return 254;
}

Pty::Pty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return;
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    close(master_);
    master_ = -1;
    return;
  }
  slaveName_ = ptsname(master_);
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  ioctl(master_, TIOCSWINSZ, &ws);
}

Pty::~Pty() {
  if (master_ >= 0) close(master_);
}

int Pty::BecomeSession(const char* term) const {
  // Must precede TIOCSCTTY: only a session leader without a controlling terminal can acquire one.
  setsid();
  const int slave = open(slaveName_.c_str(), O_RDWR);
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  setenv("TERM", term, 1);
  ConsoleReset();
  ConsoleAllowView(true);
  return slave;
}

}  // namespace door::test
