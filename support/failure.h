// The error trap's mechanism: failures, checkpoints and the end of the program.
//
// Every framework routine arms the trap at its entry with a TrapScope that
// names its entry location, and moves the location on with At() as its steps
// proceed. A failure anywhere (Fail, FailFromErrno, or a standard exception
// turned into a failure by the outermost trap) is reported with the location
// of the innermost armed scope at the moment it happened.
//
// Ending the program is never an exit() call: DoorEnd unwinds to main (or to
// a test) carrying the exit code, so a whole call can run inside a test.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "support/error_numbers.h"

namespace door {

// A trapped failure: error number of the door's table and the location,
// and what it happened to where that is known (a file's path and the
// system's reason), so the error file can say which file it was.
struct DoorFailure : std::exception {
  int16_t errorNumber;
  int16_t location;
  std::string detail;
  DoorFailure(int16_t number, int16_t where, std::string what = {})
      : errorNumber(number), location(where), detail(std::move(what)) {}
  const char* what() const noexcept override { return "door failure"; }
};

// The end of the program; unwinds to main, which returns exitCode.
struct DoorEnd {
  int exitCode;
};

// Arms the trap for one routine. Scopes nest; the innermost one names the
// location that a failure is reported with.
class TrapScope {
 public:
  explicit TrapScope(int16_t entryLocation);
  ~TrapScope();
  TrapScope(const TrapScope&) = delete;
  TrapScope& operator=(const TrapScope&) = delete;
  // Passes a checkpoint: later failures report this location.
  void At(int16_t location);

 private:
  int16_t location_;
  TrapScope* outer_;
  friend int16_t CurrentLocation();
};

// Location of the innermost armed scope (0 when none is armed).
int16_t CurrentLocation();

// Raises a failure with the given error number at the current location;
// detail says what it happened to ("PATH: reason"), empty when nothing
// more is known.
[[noreturn]] void Fail(ErrorNumber errorNumber, std::string detail = {});

// The error number of the door's table for a system error (errno) value.
ErrorNumber ErrorNumberFromErrno(int err);

// Raises the failure that matches a system error (errno) value.
[[noreturn]] void FailFromErrno(int err);

// Error number for a failure that is not a DoorFailure (out of memory and
// the like), used by the outermost trap.
int16_t ErrorNumberFromException(const std::exception_ptr& e);

// The exit code that the program returns (SetExitCode stores it).
int ExitCode();
void SetExitCodeValue(int code);

// Ends the program with the remembered exit code.
[[noreturn]] void EndProgram();

}  // namespace door
