// The common test fixture: the program as at its start (ResetProgramState),
// with the test doubles put in through their seams: a scripted keyboard, the
// in-memory link (not open until a test opens it), a manual clock at
// 12-21-1994 14:05:09; and a temporary current directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "console/console.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/failure.h"
#include "support/test_clock.h"
#include "support/test_dos_version.h"
#include "support/test_keys.h"
#include "support/test_link.h"

namespace door {

// A drop-file type in a test's message: its number.
inline void PrintTo(DropFileType type, std::ostream* os) { *os << static_cast<int>(type); }

}  // namespace door

namespace door::test {

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The manual clock installed for this test.
  ManualClock& clock() { return *clock_; }
  // The door's start for the time accounting, as start-up takes it: at the
  // beginning of the wall clock's minute that lies the given whole minutes
  // before now, on both clocks.
  static void DoorStartedMinutesAgo(int minutes = 0);
  ScriptedKeys& keys() { return TestKeys(); }
  // Opens the in-memory link as an ANSI colour caller's would be.
  TestLink& OpenTestLink();
  // A remote ANSI colour caller on the test link, mirror on.
  TestLink& RemoteAnsiCaller();
  // Writes a file in the temporary directory.
  void WriteFile(const std::string& name, std::string_view content);
  std::string ReadFile(const std::string& name);
  std::filesystem::path dir() const { return dir_; }

  // Text of a local screen row, columns from..to (1-based, inclusive).
  static std::string ScreenText(int row, int from = 1, int to = 80);
  static uint8_t ScreenAttr(int row, int col);

 private:
  ManualClock* clock_ = nullptr;
  std::filesystem::path dir_;
  std::filesystem::path oldDir_;
};

// Runs f, which must end the program; returns the exit code (-1 when f
// returned normally).
template <class F>
int ExpectEnd(F&& f) {
  try {
    f();
  } catch (const DoorEnd& end) {
    return end.exitCode;
  }
  return -1;
}

// The trapped failure f raises (error number 0 when it raises none).
template <class F>
DoorFailure FailureOf(F&& f) {
  try {
    f();
  } catch (const DoorFailure& failure) {
    return failure;
  }
  return DoorFailure(0, 0);
}

}  // namespace door::test
