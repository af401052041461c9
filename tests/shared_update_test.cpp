// A door's shared file changed by UpdateSharedFile: one node at a time,
// under the same kind of lock as every other file the door shares, taken on
// the lock file beside it (the file itself is replaced at every change).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "kivo/files.h"
#include "support/door_test.h"
#include "support/files.h"

namespace door::test {
namespace {

constexpr const char* kWall = "WALL.TXT";
constexpr const char* kLockFile = ".WALL.TXT.lck";

int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// One line added the way the wall adds its lines.
void AddLine(std::string_view line) {
  UpdateSharedFile(kWall, [line](std::string_view old) {
    return std::string(old) + std::string(line) + "\r\n";
  });
}

// Whether another process gets an fcntl lock on the lock file at once (a
// board's tool that knows the door's convention).
bool ToolGetsTheLock() {
  const pid_t tool = fork();
  if (tool == 0) {
    const int fd = open(kLockFile, O_RDWR);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0) _exit(2);
    if (fcntl(fd, F_SETLK, &lock) == 0) _exit(0);
    _exit(errno == EAGAIN || errno == EACCES ? 1 : 3);
  }
  return ExitCodeOf(tool) == 0;
}

// A tool holding an fcntl lock on the lock file keeps the door's change out
// until it is done: the tool's own replace of the wall lands first, and the
// door's change is made to the wall as the tool left it.
TEST_F(DoorTest, AToolsLockKeepsTheUpdateOutUntilItsChangeIsDone) {
  WriteFile(kWall, "EARLIER\r\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t tool = fork();
  if (tool == 0) {
    const int fd = open(kLockFile, O_RDWR | O_CREAT, 0644);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
    if (write(ready[1], "L", 1) != 1) _exit(1);
    usleep(200 * 1000);
    FILE* out = fopen(".tool.new", "wb");
    if (out == nullptr || fputs("EARLIER\r\nTOOL LINE\r\n", out) < 0 || fclose(out) != 0) _exit(1);
    if (rename(".tool.new", kWall) != 0) _exit(1);
    _exit(0);
  }
  close(ready[1]);
  char mark = 0;
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  close(ready[0]);

  AddLine("DOOR LINE");

  EXPECT_EQ(ExitCodeOf(tool), 0);
  EXPECT_EQ(ReadFile(kWall), "EARLIER\r\nTOOL LINE\r\nDOOR LINE\r\n");
}

// The lock holds for the whole change, even when the door closes some other
// descriptor of the lock file meanwhile (which would let a classic fcntl
// lock go, and a tool in half way through the change).
TEST_F(DoorTest, TheUpdatesLockHoldsWhileTheEditRuns) {
  bool toolGotIn = true;
  UpdateSharedFile(kWall, [&](std::string_view old) {
    close(open(kLockFile, O_RDONLY));
    toolGotIn = ToolGetsTheLock();
    return std::string(old) + "LINE\r\n";
  });
  EXPECT_FALSE(toolGotIn);
  EXPECT_TRUE(ToolGetsTheLock()) << "the lock goes when the change is done";
  EXPECT_EQ(ReadFile(kWall), "LINE\r\n");
}

// Two nodes adding lines at the same time: every line of both lands.
TEST_F(DoorTest, TwoNodesUpdatingAtOnceBothLand) {
  constexpr int kLines = 40;
  pid_t nodes[2];
  for (int n = 0; n < 2; ++n) {
    nodes[n] = fork();
    if (nodes[n] == 0) {
      try {
        for (int i = 0; i < kLines; ++i) AddLine("NODE " + std::to_string(n + 1) + " LINE " + std::to_string(i));
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t node : nodes) EXPECT_EQ(ExitCodeOf(node), 0);

  const std::string wall = ReadFile(kWall);
  for (int n = 1; n <= 2; ++n)
    for (int i = 0; i < kLines; ++i) {
      const std::string line = "NODE " + std::to_string(n) + " LINE " + std::to_string(i) + "\r\n";
      EXPECT_NE(wall.find(line), std::string::npos) << line;
    }
  EXPECT_EQ(SplitLines(wall).size(), static_cast<size_t>(2 * kLines));
}

}  // namespace
}  // namespace door::test
