/*
 * Gives each test a door at its starting state, in an empty temporary directory where files named
 * without a path end up. SetUp resets the state before it installs the test doubles, and TearDown
 * resets it again for the next test. The helpers work on the shared ds, the local screen and that
 * directory, so they need SetUp to have run.
 */
#include "support/door_test.h"

#include <fstream>
#include <sstream>

#include "display/status_line.h"
#include "jmblin/program_state.h"
#include "support/test_system_log.h"

namespace door::test {

void DoorTest::SetUp() {
  ResetProgramState();
  CaptureSystemLog();
  UseFreshTestKeys();
  auto clock = std::make_unique<ManualClock>(DateTime{1994, 12, 21, 14, 5, 9});
  // Kept for the tests' use only; ownership passes to SetClock on the next line.
  clock_ = clock.get();
  SetClock(std::move(clock));
  oldDir_ = std::filesystem::current_path();
  char tmpl[] = "/tmp/doortest.XXXXXX";
  dir_ = mkdtemp(tmpl);
  std::filesystem::current_path(dir_);
}

void DoorTest::TearDown() {
  // Leaves the temporary directory before it is deleted.
  std::filesystem::current_path(oldDir_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  ResetProgramState();
  clock_ = nullptr;
}

void DoorTest::DoorStartedMinutesAgo(int minutes) {
  StartTimeAccounting();
  // Wraps back over midnight: 10 minutes before 00:05 is 5 - 10 + 1440 = 1435. The steady time
  // below moves by the full span, even beyond a day.
  ds.doorStartMinute = static_cast<int16_t>((ds.doorStartMinute - minutes % 1440 + 1440) % 1440);
  ds.doorStartSteadyMs -= int64_t{minutes} * 60000;
}

TestLink& DoorTest::OpenTestLink() { return UseTestLink(); }

TestLink& DoorTest::RemoteAnsiCaller() {
  TestLink& link = UseTestLink();
  ds.localMode = 0;
  ds.ansiDetected = -1;
  ds.colorMode = -1;
  ds.screenDisplay = -1;
  ds.cursorRow = 1;
  ds.cursorCol = 1;
  return link;
}

void DoorTest::WriteFile(const std::string& name, std::string_view content) {
  std::ofstream out(dir_ / name, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that does not exist reads as an empty string.
std::string DoorTest::ReadFile(const std::string& name) {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string DoorTest::ScreenText(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(LocalScreen().At(row, c).ch);
  return s;
}

uint8_t DoorTest::ScreenAttr(int row, int col) { return LocalScreen().At(row, col).attr; }

}  // namespace door::test
