/*
 * Carries a failed start from child to parent as one raw int on a pipe. ExecInChild reaches
 * ReportStartFailure only when execlp returns. ChildStartError blocks until that int or end of
 * file comes, so the parent must first close its own copy of the write end.
 */
#include "console/child_exec.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

namespace door {

namespace {

const char* BaseName(const char* path) {
  const char* base = path;
  // A trailing slash starts no component: "/bin/sh" gives "sh", but "bin/" stays "bin/".
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '/' && p[1] != '\0') base = p + 1;
  return base;
}

}  // namespace

void CloseOthersOnExec() {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  const long most = sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (most > 0 && most < 65536 ? most : 1024); ++fd)
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void ReportStartFailure(int error, int errorFd) {
  (void)!write(errorFd, &error, sizeof error);
  // _exit skips the exit handlers and stdio buffers inherited from the parent.
  _exit(127);
}

void ExecInChild(const char* program, int errorFd) {
  CloseOthersOnExec();
  execlp(program, BaseName(program), static_cast<char*>(nullptr));
  ReportStartFailure(errno, errorFd);
}

int ChildStartError(int readFd) {
  int error = 0;
  ssize_t n;
  do {
    n = read(readFd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace door
