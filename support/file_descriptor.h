// An open file descriptor owned by the routine that opened it: closed when
// that routine leaves, failures included (which also drops a lock taken
// through it).
#pragma once

#include <unistd.h>

#include <cerrno>

namespace door {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the close's own error (0 when none): a write the
  // system could not finish may show only there.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace door
