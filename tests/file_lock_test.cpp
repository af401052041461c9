// One kind of lock for every file the door shares: the fcntl locks that a
// board and its tools take exclude the door, and the door's lock excludes
// them, on the reader log and the error file as on the board's own files.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

#include <cerrno>
#include <ostream>
#include <string>

#include "base/door_error.h"
#include "base/door_state.h"
#include "kivo/slideshow.h"
#include "support/door_test.h"
#include "support/file_lock.h"
#include "support/files.h"

namespace door::test {
namespace {

// A board's tool in a child process: locks the whole file with a classic
// fcntl lock, says so through the pipe, and while it holds the lock appends
// its own line a little later; the lock goes when it exits.
pid_t ToolHoldingTheLock(const std::string& path, int ready) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  struct flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
  if (write(ready, "L", 1) != 1) _exit(1);
  usleep(200 * 1000);
  const char line[] = "TOOL LINE\r\n";
  if (write(fd, line, sizeof line - 1) != static_cast<ssize_t>(sizeof line - 1)) _exit(1);
  _exit(0);
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// From here on in this process fcntl refuses the OFD lock commands with
// EINVAL, as a kernel or a file system without them does.
bool RefuseOfdLocks() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLKW, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_GETLK, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

struct SharedFileCase {
  const char* name;
  const char* file;
  void (*append)();
  const char* doorLineStart;
};

void PrintTo(const SharedFileCase& c, std::ostream* os) { *os << c.name; }

class ToolLocksTheFile : public DoorTest, public ::testing::WithParamInterface<SharedFileCase> {};

// The door waits for the tool: its line comes after the tool's, never in
// the middle of what the tool writes under its lock.
TEST_P(ToolLocksTheFile, DoorWaitsForIt) {
  const SharedFileCase& c = GetParam();
  ds.userName = "JOHN DOE";
  WriteFile(c.file, "EARLIER\r\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t tool = ToolHoldingTheLock((dir() / c.file).string(), ready[1]);
  close(ready[1]);
  char mark = 0;
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  close(ready[0]);

  c.append();

  EXPECT_EQ(ExitCodeOf(tool), 0);
  const std::string text = ReadFile(c.file);
  EXPECT_EQ(text.substr(0, 20), "EARLIER\r\nTOOL LINE\r\n") << text;
  EXPECT_EQ(text.substr(20, std::string(c.doorLineStart).size()), c.doorLineStart) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ToolLocksTheFile,
    ::testing::Values(SharedFileCase{"ReaderLog", "BBSKIVO.LOG", [] { kivo::AppendReaderLog(5); },
                                     "JOHN DOE read to screen  5 "},
                      SharedFileCase{"ErrorFile", "JMBLIN.ERR",
                                     [] { AppendErrorLine(ErrorLineTrapForm(53, 10)); },
                                     "Jambline: ERROR #  53  in Line 10 "}),
    [](const auto& p) { return std::string(p.param.name); });

// While the door holds its lock, a tool's fcntl lock on the same bytes is
// refused, and it stays refused when the door closes another descriptor of
// the same file (a classic fcntl lock would be gone then).
TEST_F(DoorTest, DoorsLockExcludesATool) {
  WriteFile("shared", std::string(400, 'x'));
  const int door = open("shared", O_RDWR);
  ASSERT_GE(door, 0);
  ASSERT_EQ(WaitForFileLock(door, F_WRLCK, 0, 0), 0);
  close(open("shared", O_RDONLY));

  const pid_t tool = fork();
  if (tool == 0) {
    const int fd = open("shared", O_RDWR);
    struct flock lock{};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 100;
    lock.l_len = 10;
    if (fd < 0) _exit(2);
    if (fcntl(fd, F_SETLK, &lock) == 0) _exit(1);
    _exit(errno == EAGAIN || errno == EACCES ? 0 : 3);
  }
  EXPECT_EQ(ExitCodeOf(tool), 0);
  close(door);
}

// Where there are no OFD locks (an older kernel, some network file systems)
// the door takes a classic fcntl lock instead: a tool's lock on the same
// bytes is still refused while the door holds it.
TEST_F(DoorTest, WithoutOfdLocksAClassicLockStillExcludesATool) {
  WriteFile("shared", std::string(400, 'x'));
  int held[2];
  int checked[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(checked), 0);
  const pid_t door = fork();
  if (door == 0) {
    if (!RefuseOfdLocks()) _exit(2);
    const int fd = open("shared", O_RDWR);
    if (fd < 0 || WaitForFileLock(fd, F_WRLCK, 0, 0) != 0) _exit(3);
    char mark = 'L';
    if (write(held[1], &mark, 1) != 1 || read(checked[0], &mark, 1) != 1) _exit(4);
    _exit(0);
  }
  close(held[1]);
  close(checked[0]);
  char mark = 0;
  const bool locked = read(held[0], &mark, 1) == 1;
  const int fd = open("shared", O_RDWR);
  struct flock lock{};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 100;
  lock.l_len = 10;
  const bool toolLocked = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
  if (fd >= 0) close(fd);
  if (locked) {
    EXPECT_EQ(write(checked[1], "C", 1), 1);
  }
  close(checked[1]);
  close(held[0]);
  const int code = ExitCodeOf(door);
  if (code == 2) GTEST_SKIP() << "no seccomp filters here to refuse the OFD locks with";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(locked);
  EXPECT_FALSE(toolLocked);
}

}  // namespace
}  // namespace door::test
