// Drop files that are not what a board writes (devices, FIFOs, huge files),
// each refused as unreadable before anything is read from it; and the
// write-back through a board's links and through a kill half-way.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "putsys/drop_writers.h"
#include "support/sample_door_sys.h"
#include "support/sanitizer_build.h"
#include "support/door_test.h"

namespace door::test {
namespace {

// What the child reports through its exit code.
enum ChildResult : int {
  kRefused = 0,      // the report shown, then the end through the error report
  kReadAnyway = 10,  // the reader returned: the file was taken as a drop file
  kNoReport = 11,    // ended, but without "Error reading System File!!"
  kOtherEnd = 12,    // ended some other way
};

struct RefusedCase {
  const char* name;
  std::function<void(const std::filesystem::path& dir)> make;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedDropFile : public DoorTest, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // Reads DOOR.SYS in a child process, so that a reader which never stops
  // (a device that never ends) fails the test instead of taking the machine
  // down: the child has a few seconds and, where the build allows, a few
  // hundred megabytes.
  int ReadInChild() {
    const pid_t child = fork();
    if (child == 0) {
      alarm(5);
#ifndef DOOR_TEST_UNDER_ASAN
      rlimit limit{512u << 20, 512u << 20};
      setrlimit(RLIMIT_AS, &limit);
#endif
      bool reported = false;
      clock().onWait = [&](ManualClock&) {
        if (ScreenText(19, 20, 46) == "Error reading System File!!") reported = true;
      };
      ds.dropFilePath = "DOOR.SYS";
      int result = kOtherEnd;
      try {
        ReadDropFileAs(DropFileType::DoorSys);
        result = kReadAnyway;
      } catch (const DoorEnd& end) {
        result = end.exitCode == 0 && reported ? kRefused : kNoReport;
      } catch (...) {
      }
      _exit(result);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }
};

TEST_P(RefusedDropFile, IsReportedAsUnreadableAndEndsTheDoor) {
  GetParam().make(dir());
  EXPECT_EQ(ReadInChild(), kRefused)
      << "10: read as a drop file, 11: no report, 12: other end, 1000+n: killed by signal n";
  const std::string errors = ReadFile("JMBLIN.ERR");
  EXPECT_EQ(errors.rfind("Jambline: ERROR #  53  in Line 30  ON ", 0), 0u) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedDropFile,
    ::testing::Values(
        RefusedCase{"Fifo",
                    [](const std::filesystem::path& dir) {
                      ASSERT_EQ(mkfifo((dir / "DOOR.SYS").c_str(), 0600), 0);
                    }},
        RefusedCase{"LinkToDevZero",
                    [](const std::filesystem::path& dir) {
                      std::filesystem::create_symlink("/dev/zero", dir / "DOOR.SYS");
                    }},
        RefusedCase{"LinkToDevNull",
                    [](const std::filesystem::path& dir) {
                      std::filesystem::create_symlink("/dev/null", dir / "DOOR.SYS");
                    }},
        RefusedCase{"Directory",
                    [](const std::filesystem::path& dir) {
                      std::filesystem::create_directory(dir / "DOOR.SYS");
                    }},
        RefusedCase{"LargerThanAnyDropFile",
                    [](const std::filesystem::path& dir) {
                      std::filesystem::path path = dir / "DOOR.SYS";
                      std::string content = SampleDoorSys();
                      content.resize(static_cast<size_t>(kMaxDropFileBytes) + 1, ' ');
                      FILE* f = fopen(path.c_str(), "wb");
                      ASSERT_NE(f, nullptr);
                      fwrite(content.data(), 1, content.size(), f);
                      fclose(f);
                    }}),
    [](const auto& p) { return std::string(p.param.name); });

class DropFileBounds : public DoorTest {};

// The bound itself is still a drop file: padding after the last line is read
// past and ignored.
TEST_F(DropFileBounds, FileOfExactlyTheBoundIsRead) {
  std::string content = SampleDoorSys();
  content.resize(static_cast<size_t>(kMaxDropFileBytes), ' ');
  WriteFile("DOOR.SYS", content);
  ds.dropFilePath = "DOOR.SYS";
  ReadDropFileAs(DropFileType::DoorSys);
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(ds.messagesLeft, 4);
}

// The board links the node's DOOR.SYS to a file elsewhere: the door reads
// it through the link and writes the new content to that file, the link
// staying a link.
TEST_F(DropFileBounds, LinkedDropFileIsWrittenThroughAndStaysALink) {
  std::filesystem::create_directory(dir() / "store");
  WriteFile("store/node1.sys", SampleDoorSys());
  std::filesystem::create_symlink("store/node1.sys", dir() / "DOOR.SYS");
  ds.dropFilePath = "DOOR.SYS";
  ReadDropFileAs(DropFileType::DoorSys);
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
  ds.timeLeft = 33;
  WriteDropFileAs(DropFileType::DoorSys);
  EXPECT_TRUE(std::filesystem::is_symlink(dir() / "DOOR.SYS"));
  std::vector<std::string> expected = SampleDoorSysLines();
  expected[16] = "12-20-94";  // the date is written back with hyphens
  expected[18] = "33";
  EXPECT_EQ(ReadFile("store/node1.sys"), JoinCrLf(expected));
  EXPECT_EQ(std::filesystem::read_symlink(dir() / "DOOR.SYS"), "store/node1.sys");
}

std::set<std::string> Entries(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// A write-back killed at any moment (power loss, SIGKILL) leaves DOOR.SYS
// old or new and whole, and at most one temporary copy of it, which the next
// write-back removes. A child writes back in a loop, two versions in turn,
// and is killed at random moments.
TEST_F(DropFileBounds, KilledWriteBacksLeaveTheFileWholeAndAtMostOneTemporaryFile) {
  WriteFile("DOOR.SYS", SampleDoorSys());
  ds.dropFilePath = "DOOR.SYS";
  ReadDropFileAs(DropFileType::DoorSys);
  std::set<std::string> versions{SampleDoorSys()};
  for (int16_t left : {int16_t{21}, int16_t{42}}) {
    ds.timeLeft = left;
    WriteDropFileAs(DropFileType::DoorSys);
    versions.insert(ReadFile("DOOR.SYS"));
  }
  ASSERT_EQ(versions.size(), 3u);

  constexpr int kKills = 120;
  std::mt19937 random(9);
  std::uniform_int_distribution<int> pauseMicros(0, 3000);
  int leftBehind = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int16_t n = 0;; ++n) {
        ds.timeLeft = n % 2 == 0 ? 21 : 42;
        try {
          WriteDropFileAs(DropFileType::DoorSys);
        } catch (...) {
          _exit(1);
        }
      }
    }
    usleep(static_cast<useconds_t>(pauseMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write-back failed in the child";

    const std::set<std::string> names = Entries(dir());
    ASSERT_TRUE(names.contains("DOOR.SYS"));
    ASSERT_LE(names.size(), 2u) << "after kill " << kill << ": more than one temporary file";
    if (names.size() == 2) ++leftBehind;
    ASSERT_TRUE(versions.contains(ReadFile("DOOR.SYS"))) << "after kill " << kill;
  }
  // Seen, not required: how many kills fell inside a write.
  std::cout << leftBehind << " of " << kKills << " kills left a temporary file\n";

  ds.timeLeft = 42;
  WriteDropFileAs(DropFileType::DoorSys);
  EXPECT_EQ(Entries(dir()), std::set<std::string>{"DOOR.SYS"});
}

}  // namespace
}  // namespace door::test
