#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/door_test.h"
#include "support/failure.h"
#include "support/files.h"

namespace door {
namespace {

using test::DoorTest;
using test::FailureOf;

// Names in the current directory, the hidden ones included.
std::set<std::string> DirectoryEntries(const std::string& dir = ".") {
  std::set<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.insert(n);
  }
  closedir(d);
  return names;
}

class ResolvePathTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    WriteFile("door.sys", "");
    mkdir("sub", 0755);
    mkdir("sub/dir", 0755);
    WriteFile("sub/dir/file.txt", "");
    WriteFile("Foo", "");
    WriteFile("foo", "");
  }
};

TEST_F(ResolvePathTest, FindsEachComponentWithoutRegardToCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"DOOR.SYS", "door.sys"},
      {"door.sys", "door.sys"},
      {"sub\\Dir\\FILE.TXT", "sub/dir/file.txt"},
      {"SUB/DIR/FILE.TXT", "sub/dir/file.txt"},
      {".\\SUB\\dir\\File.Txt", "./sub/dir/file.txt"},
      {"sub//DIR\\\\file.txt", "sub/dir/file.txt"},
      {"SUB\\", "sub/"},
      // A name that is nowhere keeps the given spelling, below a found part too.
      {"NEW.TXT", "NEW.TXT"},
      {"SUB\\NEWDIR\\NEW.TXT", "sub/NEWDIR/NEW.TXT"},
      // The exact name wins; otherwise the first match in sorted order.
      {"foo", "foo"},
      {"Foo", "Foo"},
      {"FOO", "Foo"},
      // A drive is dropped: the rest from the root, or from here.
      {"C:SUB\\DIR\\FILE.TXT", "sub/dir/file.txt"},
      {"c:\\", "/"},
      {"", ""},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(ResolvePath(given), expected) << given;
}

TEST_F(ResolvePathTest, WorksOnAbsolutePaths) {
  const std::string base = dir().string();
  EXPECT_EQ(ResolvePath(base + "\\SUB\\DIR\\FILE.TXT"), base + "/sub/dir/file.txt");
  EXPECT_EQ(ResolvePath("C:" + base + "\\DOOR.SYS"), base + "/door.sys");
  EXPECT_EQ(ResolvePath("/"), "/");
}

TEST_F(DoorTest, ReadingFailsWithTheMatchingErrorNumber) {
  WriteFile("plain.txt", "data");
  mkdir("folder", 0755);
  struct Case {
    const char* name;
    int16_t error;
  };
  const Case cases[] = {
      {"missing.txt", 53},            // File not found
      {"nodir\\missing.txt", 76},     // Path not found
      {"plain.txt/inside.txt", 76},   // a file on the way is no directory
      {"folder", 75},                 // Path/File access error
      {"", 64},                       // Bad file name
  };
  TrapScope trap(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DoorFailure f = FailureOf([&] { ReadFileOrFail(c.name); });
    EXPECT_EQ(f.errorNumber, c.error);
    EXPECT_EQ(f.location, 30);
    EXPECT_FALSE(TryReadFile(c.name).has_value());
  }
  EXPECT_EQ(ReadFileOrFail("PLAIN.TXT"), "data");
  EXPECT_EQ(TryReadFile("Plain.Txt"), "data");
  EXPECT_EQ(TryReadFile("folder"), std::nullopt);
}

TEST_F(DoorTest, ReadsBinaryContentWhole) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
  WriteFile("page.dat", bytes);
  EXPECT_EQ(ReadFileOrFail("PAGE.DAT"), bytes);
  EXPECT_EQ(FileSize("page.dat"), 200000);
  EXPECT_EQ(FileSize("missing"), -1);
}

TEST(SplitLinesTest, LineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\ntwo\r\nthree\n", {"one", "two", "three"}},
      {"\r\n\r\n", {"", ""}},
      {"\n", {""}},
      // A carriage return alone is data.
      {"a\rb\r\n", {"a\rb"}},
      {"end\r", {"end\r"}},
      {"x\r\r\n", {"x\r"}},
      {std::string("nul\0in\r\n", 8), {std::string("nul\0in", 6)}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(SplitLinesTest, StopsAtMaxLines) {
  EXPECT_EQ(SplitLines("a\r\nb\r\nc\r\n", 2), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitLines("a\r\nb", 5), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitLines("a\r\nb\r\nc", 0).size(), 3u);
}

TEST_F(DoorTest, AppendCreatesThenAppends) {
  AppendLocked("BBSKIVO.LOG", "first\r\n");
  AppendLocked("bbskivo.log", "second\r\n");
  EXPECT_EQ(DirectoryEntries(), (std::set<std::string>{"BBSKIVO.LOG"}));
  EXPECT_EQ(ReadFile("BBSKIVO.LOG"), "first\r\nsecond\r\n");
}

TEST_F(DoorTest, AppendWritesTheHeaderOnlyIntoAnEmptyFile) {
  AppendLockedWithHeader("log.txt", "HEADER\r\n", "one\r\n");
  AppendLockedWithHeader("log.txt", "HEADER\r\n", "two\r\n");
  EXPECT_EQ(ReadFile("log.txt"), "HEADER\r\none\r\ntwo\r\n");
  WriteFile("empty.txt", "");
  AppendLockedWithHeader("empty.txt", "H\r\n", "x\r\n");
  EXPECT_EQ(ReadFile("empty.txt"), "H\r\nx\r\n");
}

TEST_F(DoorTest, AppendFailureIsTrapped) {
  TrapScope trap(75);
  const DoorFailure f = FailureOf([] { AppendLocked("nodir/log.txt", "x\r\n"); });
  EXPECT_EQ(f.errorNumber, 76);
  EXPECT_EQ(f.location, 75);
  mkdir("folder", 0755);
  EXPECT_EQ(FailureOf([] { AppendLocked("folder", "x\r\n"); }).errorNumber, 75);
}

// Several nodes appending at once: every line arrives whole, and the header
// is written once.
TEST_F(DoorTest, ConcurrentAppendsLeaveWholeLines) {
  constexpr int kNodes = 4;
  constexpr int kLines = 300;
  const int lineLength = 150;
  std::vector<pid_t> children;
  for (int node = 0; node < kNodes; ++node) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string line = std::string(lineLength, static_cast<char>('A' + node)) + "\r\n";
      try {
        for (int i = 0; i < kLines; ++i) AppendLockedWithHeader("shared.log", "HEAD\r\n", line);
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> lines = SplitLines(ReadFile("shared.log"));
  ASSERT_EQ(lines.size(), 1u + kNodes * kLines);
  EXPECT_EQ(lines[0], "HEAD");
  int perNode[kNodes] = {};
  for (size_t i = 1; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), static_cast<size_t>(lineLength)) << "line " << i;
    const char c = lines[i][0];
    ASSERT_EQ(lines[i], std::string(lineLength, c)) << "line " << i;
    ++perNode[c - 'A'];
  }
  for (int n : perNode) EXPECT_EQ(n, kLines);
}

TEST_F(DoorTest, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile) {
  WriteFile("DOOR.SYS", "old\r\n");
  chmod("DOOR.SYS", 0640);
  ReplaceFileAtomically("door.sys", "new\r\ncontent\r\n");
  EXPECT_EQ(ReadFile("DOOR.SYS"), "new\r\ncontent\r\n");
  struct stat st{};
  ASSERT_EQ(stat("DOOR.SYS", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(DirectoryEntries(), (std::set<std::string>{"DOOR.SYS"}));

  ReplaceFileAtomically("NEW.SYS", "");
  ASSERT_EQ(stat("NEW.SYS", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_size, 0);
}

// A drop file the board keeps elsewhere behind a link: the file the link
// points to gets the new content (its permissions kept), the link stays,
// and no temporary file is left in either directory.
TEST_F(DoorTest, ReplaceThroughALinkWritesItsTargetAndKeepsTheLink) {
  mkdir("node", 0755);
  struct LinkCase {
    const char* link;
    const char* pointsTo;
  };
  const LinkCase cases[] = {
      {"DOOR.SYS", "node/door.sys"},  // into another directory
      {"node/DOOR.LNK", "door.sys"},  // relative to the link's own directory
      {"CHAIN.SYS", "DOOR.SYS"},      // a link to a link
  };
  WriteFile("node/door.sys", "old\r\n");
  chmod("node/door.sys", 0640);
  for (const LinkCase& c : cases) ASSERT_EQ(symlink(c.pointsTo, c.link), 0) << c.link;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string content = std::string("new from ") + c.link + "\r\n";
    ReplaceFileAtomically(c.link, content);
    EXPECT_EQ(ReadFile("node/door.sys"), content);
    struct stat st{};
    ASSERT_EQ(stat("node/door.sys", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    for (const LinkCase& l : cases) {
      ASSERT_EQ(lstat(l.link, &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << l.link << " was replaced";
    }
    EXPECT_EQ(DirectoryEntries(), (std::set<std::string>{"CHAIN.SYS", "DOOR.SYS", "node"}));
    EXPECT_EQ(DirectoryEntries("node"), (std::set<std::string>{"DOOR.LNK", "door.sys"}));
  }
}

// The temporary name is fixed: whatever an earlier, interrupted replace (or
// anyone else) left under it is removed, and never written through.
TEST_F(DoorTest, ReplaceRemovesWhatLiesUnderTheTemporaryNameWithoutFollowingIt) {
  WriteFile("victim", "untouched");
  struct StaleCase {
    const char* name;
    std::function<void()> plant;
  };
  const StaleCase cases[] = {
      {"stale copy", [this] { WriteFile(".DOOR.SYS.new", "half a dr"); }},
      {"planted link", [] { ASSERT_EQ(symlink("victim", ".DOOR.SYS.new"), 0); }},
      {"dangling link", [] { ASSERT_EQ(symlink("nowhere", ".DOOR.SYS.new"), 0); }},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("DOOR.SYS", "old\r\n");
    c.plant();
    ReplaceFileAtomically("DOOR.SYS", "new\r\n");
    EXPECT_EQ(ReadFile("DOOR.SYS"), "new\r\n");
    EXPECT_EQ(ReadFile("victim"), "untouched");
    EXPECT_EQ(DirectoryEntries(), (std::set<std::string>{"DOOR.SYS", "victim"}));
  }
}

TEST_F(DoorTest, ReplaceKeepsTheOwnerWhereItMay) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may hand a file to another owner";
  WriteFile("DOOR.SYS", "old");
  ASSERT_EQ(chown("DOOR.SYS", 65534, 65534), 0);
  ReplaceFileAtomically("DOOR.SYS", "new");
  struct stat st{};
  ASSERT_EQ(stat("DOOR.SYS", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(ReadFile("DOOR.SYS"), "new");
}

TEST_F(DoorTest, ReplaceIntoAMissingDirectoryFails) {
  TrapScope trap(30);
  const DoorFailure f = FailureOf([] { ReplaceFileAtomically("nodir\\DOOR.SYS", "x"); });
  EXPECT_EQ(f.errorNumber, 76);
  EXPECT_EQ(f.location, 30);
}

// A write that fails half-way (here the file size limit, as a full disk
// would) leaves the old file as it was and no temporary file behind.
TEST_F(DoorTest, ReplaceThatFailsKeepsTheOldFile) {
  const std::string old = "line one\r\nline two\r\n";
  WriteFile("DOOR.SYS", old);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      ReplaceFileAtomically("DOOR.SYS", std::string(4096, 'x'));
    } catch (const DoorFailure& f) {
      _exit(f.errorNumber);
    } catch (...) {
      _exit(200);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 61);  // Disk Full
  EXPECT_EQ(ReadFile("DOOR.SYS"), old);
  EXPECT_EQ(DirectoryEntries(), (std::set<std::string>{"DOOR.SYS"}));
}

TEST_F(DoorTest, ReplaceInAReadOnlyDirectoryFails) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  mkdir("ro", 0755);
  WriteFile("ro/DOOR.SYS", "old");
  chmod("ro", 0555);
  const DoorFailure f = FailureOf([] { ReplaceFileAtomically("ro/door.sys", "new"); });
  chmod("ro", 0755);
  EXPECT_EQ(f.errorNumber, 70);
  EXPECT_EQ(ReadFile("ro/DOOR.SYS"), "old");
  EXPECT_EQ(DirectoryEntries("ro"), (std::set<std::string>{"DOOR.SYS"}));
}

// Only a regular file within the bound is read; a FIFO is looked at
// without waiting for a writer, a device is never read.
TEST_F(DoorTest, BoundedReadTakesOnlyRegularFilesWithinTheBound) {
  WriteFile("small.txt", "12345");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  symlink("/dev/zero", "zero");
  symlink("small.txt", "link");
  mkdir("dir", 0755);
  struct BoundedCase {
    const char* name;
    int64_t bound;
    int16_t error;  // 0: read
  };
  const BoundedCase cases[] = {
      {"small.txt", 5, 0}, {"SMALL.TXT", 5, 0}, {"link", 5, 0}, {"small.txt", 4, 75},
      {"pipe", 5, 75},     {"zero", 5, 75},     {"dir", 5, 75}, {"missing", 5, 53},
  };
  for (const BoundedCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.bound));
    EXPECT_EQ(RegularFileReadable(c.name, c.bound), c.error == 0);
    const DoorFailure f = FailureOf([&] {
      EXPECT_EQ(ReadRegularFileOrFail(c.name, c.bound), "12345");
    });
    EXPECT_EQ(f.errorNumber, c.error);
    // The check and the read in one open: the same answer, and for a file
    // it refuses the reason the check alone gives.
    std::string problem;
    const auto text = ReadRegularFileIfUsable(c.name, c.bound, problem);
    EXPECT_EQ(text.has_value(), c.error == 0);
    if (text) EXPECT_EQ(*text, "12345");
    EXPECT_EQ(problem, RegularFileProblem(c.name, c.bound));
  }
}

TEST_F(DoorTest, RemoveFileFindsTheNameAndReportsFailure) {
  WriteFile("chat.tmp", "x");
  EXPECT_TRUE(RemoveFile("CHAT.TMP"));
  EXPECT_FALSE(PathExists("chat.tmp"));
  EXPECT_FALSE(RemoveFile("chat.tmp"));
  EXPECT_FALSE(RemoveFile(""));
}

}  // namespace
}  // namespace door
