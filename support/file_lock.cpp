#include "support/file_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace door {

int WaitForFileLock(int fd, short type, off_t start, off_t length) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  lock.l_pid = 0;  // an OFD lock names no process
  int command = F_OFD_SETLKW;
  for (;;) {
    if (::fcntl(fd, command, &lock) == 0) return 0;
    if (errno == EINTR) continue;
    // A file system without OFD locks still has the classic ones, which
    // exclude the same fcntl locks of others.
    if (errno == EINVAL && command == F_OFD_SETLKW) {
      command = F_SETLKW;
      continue;
    }
    return errno;
  }
}

}  // namespace door
