// The wake descriptor is an eventfd: one descriptor, written by the handler
// and polled by the waits, never read except to clear it.
#include "support/signal_wake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace door {
namespace {

// Read by the signal handler: set once, before the handlers go in.
volatile int wakeFd = -1;

}  // namespace

bool SignalWakeOpen() {
  if (wakeFd >= 0) return true;
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return false;
  wakeFd = fd;
  return true;
}

int SignalWakeFd() { return wakeFd; }

void SignalWakeRaise() {
  const int fd = wakeFd;
  if (fd < 0) return;
  const int saved = errno;  // the interrupted code may be about to read errno
  const uint64_t one = 1;
  // Nonblocking: a counter that cannot take more is readable already.
  [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
  errno = saved;
}

bool SignalWakeRaised() {
  if (wakeFd < 0) return false;
  pollfd p{wakeFd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

void SignalWakeClear() {
  if (wakeFd < 0) return;
  uint64_t count = 0;
  while (read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace door
