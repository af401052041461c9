// A thousand calls back to back on one node, in process: the board writes
// DOOR.SYS, a remote caller pages through the demo and quits, the door
// writes DOOR.SYS back and the program is put back as at its start, as a
// fresh process would be. From call to call the door's open descriptors,
// the files in its directory and its heap stay as they were; only the
// reader log grows, by one line a call.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/door_error.h"
#include "jmblin/program_state.h"
#include "kivo/slideshow.h"
#include "support/kivo_caller.h"
#include "support/sanitizer_build.h"
#include "support/command_tail.h"
#include "support/door_test.h"
#include "support/files.h"

#ifndef DOOR_DEMO_DIR
#error "DOOR_DEMO_DIR names the demo slide-show"
#endif

namespace door::test {
namespace {

constexpr int kCalls = 1000;

#if defined(DOOR_TEST_UNDER_ASAN)
// The sanitizer's allocator keeps freed memory back on purpose, and its
// leak check covers what this would find.
constexpr bool kHeapFigures = false;
#else
constexpr bool kHeapFigures = true;
#endif

size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

std::set<std::string> DirectoryNames() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename());
  return names;
}

class SoakTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    for (const auto& entry : std::filesystem::directory_iterator(DOOR_DEMO_DIR)) {
      const std::string name = entry.path().filename();
      if (name.ends_with(".dat") || name == "kivo.cfg" || name == "DOOR.SYS")
        std::filesystem::copy_file(entry.path(), dir() / name);
    }
    boardDoorSys_ = ReadFile("DOOR.SYS");
    for (int n = 1; std::filesystem::exists(dir() / (std::to_string(n) + ".dat")); ++n) ++pages_;
  }

  // One call as a fresh process would run it; returns the exit code.
  int OneCall() {
    ResetProgramState();
    UseFreshTestKeys();
    auto clock = std::make_unique<ManualClock>(DateTime{1994, 12, 21, 14, 5, 9});
    ManualClock& manual = *clock;
    SetClock(std::move(clock));
    WriteFile("DOOR.SYS", boardDoorSys_);
    SetCommandTail("kivo.cfg /FD");
    // Every page with the space bar, back at the title, Q to leave.
    std::deque<std::string> keys(static_cast<size_t>(pages_ + 1), " ");
    keys.push_back("q");
    ScriptedReader reader(std::move(keys), UseTestLink(), true);
    reader.Install(manual);
    const int code = RunDoor(kivo::SlideShow);
    EXPECT_EQ(reader.keysDelivered(), pages_ + 2);
    return code;
  }

  std::string boardDoorSys_;
  int pages_ = 0;
};

TEST_F(SoakTest, AThousandCallsLeaveNothingBehind) {
  ASSERT_GE(pages_, 6);
  // The first calls settle what the program keeps for good (the library's
  // own buffers); from then on nothing may grow.
  for (int call = 0; call < 10; ++call) ASSERT_EQ(OneCall(), 0);
  const size_t descriptors = OpenDescriptors();
  const std::set<std::string> names = DirectoryNames();
  const std::string writtenBack = ReadFile("DOOR.SYS");
  const size_t heap = HeapInUse();
  size_t logLines = SplitLines(ReadFile("BBSKIVO.LOG")).size();
  ASSERT_EQ(logLines, 11u);

  size_t heapPeak = heap;
  for (int call = 10; call < kCalls; ++call) {
    ASSERT_EQ(OneCall(), 0) << "call " << call;
    ASSERT_EQ(OpenDescriptors(), descriptors) << "call " << call;
    ASSERT_EQ(DirectoryNames(), names) << "call " << call;
    ASSERT_EQ(ReadFile("DOOR.SYS"), writtenBack) << "call " << call;
    if (kHeapFigures) heapPeak = std::max(heapPeak, HeapInUse());
  }
  const std::vector<std::string> log = SplitLines(ReadFile("BBSKIVO.LOG"));
  EXPECT_EQ(log.size(), static_cast<size_t>(kCalls) + 1);
  // A few kilobytes of slack for the allocator's own bookkeeping; a leak
  // of even one byte a call would pass this by the thousandth call only
  // if it were under a few bytes.
  if (kHeapFigures) {
    EXPECT_LE(heapPeak, heap + 16 * 1024) << "heap in use after 10 calls: " << heap;
  }
  std::printf("%d calls: %zu descriptors, %zu files, heap %zu bytes after 10 calls, "
              "at most %zu after\n", kCalls, descriptors, names.size(), heap, heapPeak);
}

}  // namespace
}  // namespace door::test
