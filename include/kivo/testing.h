// The door kit's test kit: a whole call of a door run inside the test's own
// process, with no modem, no board and no caller. Link KivoDoor::testing.
// It works with any test framework (or none):
//
//   door::testing::TestCall call;                 // a fresh call in a fresh directory
//   call.CallerTypes({"Hello, wall\r"});          // one answer per key wait
//   int code = call.Run(identity, body);          // the whole call, start-up to exit
//   call.CallerReceived();                        // every byte the caller got
//   call.ScreenText(5);  call.Cell(5, 1).fg;      // the sysop's local screen
//
// What stands in for the world:
// - the link to the caller is in memory: what the caller sends is scripted,
//   what the door sends is kept, and the carrier can drop at a chosen byte
//   or at the next wait;
// - the clock is manual: it moves only by the time the door waits (a
//   180-second time-out passes in microseconds) or when the test moves it;
// - the sysop's keyboard is scripted; the local screen is a model of the 80
//   by 25 cells, read back cell by cell;
// - the call runs in a temporary directory of its own, the door's current
//   directory, with a configuration file (door.cfg) and a DOOR.SYS of a
//   remote ANSI colour caller ready in it.
// One TestCall at a time: the door's state is the program's.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "kivo/program.h"

namespace door::testing {

// The caller of the call: DOOR.SYS fields a door test may want to vary.
struct TestCaller {
  std::string name = "JOHN Q PUBLIC";
  int16_t minutesLeft = 60;
  bool ansi = true;  // the terminal answers the ANSI probe
  int16_t node = 1;
};

// One cell of the local screen: the character (code page 437) and its
// colours (Color numbers of kivo/output.h).
struct ScreenCell {
  char ch = ' ';
  int16_t fg = 7;
  int16_t bg = 0;
  bool blink = false;
};

class TestCall {
 public:
  // The program as at its start, in a new temporary directory (made the
  // current directory) holding door.cfg and DOOR.SYS for caller; the clock
  // at 12-21-1994 14:05:09.
  explicit TestCall(const TestCaller& caller = {});
  // Back to the directory of before; the temporary one is removed.
  ~TestCall();
  TestCall(const TestCall&) = delete;
  TestCall& operator=(const TestCall&) = delete;

  // Runs the door's whole program as the board would start it (the words of
  // commandLine after the program's name; the default is a FOSSIL-mode call
  // on door.cfg) and returns its exit code.
  int Run(const DoorIdentity& identity, const DoorBody& body,
          std::string_view commandLine = "door.cfg /FD");

  // The caller's answers: each text is sent the next time the door waits
  // for a key with nothing left to read (a door may discard keys typed
  // ahead, as a board's caller cannot type before the prompt). "\r" is
  // ENTER. The first goes to the first wait of the door's body: start-up's
  // waits for the terminal's answers take none.
  void CallerTypes(std::initializer_list<std::string_view> answers);
  // Called just before answer n (0 for the first of CallerTypes) is sent,
  // with the door waiting for it: the moment to look at the screens.
  void BeforeAnswer(std::function<void(int n)> look);
  // Bytes the caller has sent already, read as soon as the door reads.
  void CallerSends(std::string_view bytes);
  // Keys on the sysop's local keyboard ("\0" then the scan code for an
  // extended key), read as the door polls it.
  void SysopTypes(std::string_view keys);
  // The caller hangs up instead of giving the next answer: the carrier drops
  // when the door waits for it (queued after the CallerTypes before it).
  void CallerHangsUp();
  // The carrier drops once the door has sent bytes more bytes (the send
  // that reaches it is cut there).
  void HangUpAfterBytes(int64_t bytes);

  // The manual clock.
  void AdvanceSeconds(int64_t seconds);
  int64_t ElapsedMs() const;

  // The call's directory and its files.
  std::string Directory() const;
  void WriteFile(std::string_view name, std::string_view content) const;
  std::string ReadFile(std::string_view name) const;

  // Every byte the door sent to the caller, escape sequences and all.
  const std::string& CallerReceived() const;
  // The same with the escape sequences taken out: the plain text.
  std::string CallerText() const;
  // The local screen: row (1-25) from column from to to, and one cell.
  std::string ScreenText(int row, int from = 1, int to = 80) const;
  ScreenCell Cell(int row, int col) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace door::testing
