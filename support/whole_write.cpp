#include "support/whole_write.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace door {

namespace {

// The write itself, with nothing but system calls, so that it can run in a
// child that shares the door's memory. Returns 0 or the system error.
int WriteNow(int fd, std::span<const uint8_t> bytes, off_t at, const WriteUndo* undo) {
  if (undo == nullptr) {
    while (!bytes.empty()) {
      const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return EIO;
      bytes = bytes.subspan(static_cast<size_t>(n));
      at += n;
    }
    return 0;
  }
  ssize_t n = -1;
  do {
    n = ::pwrite(fd, bytes.data(), bytes.size(), at);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(bytes.size())) return 0;
  const int error = n < 0 ? errno : ENOSPC;
  if (::ftruncate(fd, undo->length) == 0 && !undo->tail.empty())
    (void)::pwrite(fd, undo->tail.data(), undo->tail.size(), undo->tailAt);
  return error;
}

}  // namespace

int WriteWholeAt(int fd, std::span<const uint8_t> bytes, off_t at, const WriteUndo* undo) {
  // Every signal is held back from before the child exists until it has
  // gone: it inherits the mask, so no handler of the door's ever runs in it,
  // and the door takes what came meanwhile as soon as the write is done.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  // Written by the child, which runs in this memory while the door waits.
  volatile int outcome = ECHILD;
  const pid_t child = ::vfork();
  if (child == 0) {
    // Out of the door's process group before anything is written: a kill
    // of the group that came first ends both with nothing written.
    (void)::setpgid(0, 0);
    outcome = WriteNow(fd, bytes, at, undo);
    ::_exit(0);
  }
  int error = 0;
  if (child < 0) {
    // No process to spare: written from the door itself, as whole as one
    // write can be.
    error = WriteNow(fd, bytes, at, undo);
  } else {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    error = outcome;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return error;
}

}  // namespace door
