// One kind of lock for every file the door shares: the fcntl locks that a
// board and its tools take exclude the door, and the door's lock excludes
// them, on the reader log and the error file as on the board's own files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
}  // namespace door::test
