// What every fuzz target shares: a fresh call for each input (door record,
// headless console, manual clock, in-memory link), a private directory for
// the files a target writes, and the check that stops the fuzzer with the
// name of the property an input broke.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "serial/serial.h"
#include "support/clock.h"
#include "support/test_clock.h"
#include "support/test_link.h"

namespace door::fuzz {

// Stops the run when a property does not hold: libFuzzer keeps the input.
[[noreturn]] void Broken(const char* property, const char* file, int line);
#define FUZZ_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::door::fuzz::Broken(#cond, __FILE__, __LINE__))

// A fresh door record, a headless console without keys, no link and a
// manual clock at 12-21-1994 14:05:09; the current directory is the
// target's private one (made at the first call, removed at exit).
ManualClock& FreshCall();
// Removes every file the previous inputs left in the private directory.
void EmptyPrivateDir();
// A remote caller on the test link with the mirror on: an ANSI colour
// terminal, or one without ANSI.
TestLink& RemoteCaller(bool ansi);

// How a routine that may end the call came back.
enum class Ended { Returned, Failed, EndedCall };
struct RunResult {
  Ended how = Ended::Returned;
  int16_t errorNumber = 0;  // Failed: the trapped failure's number
};
// Runs f; a trapped failure or the end of the call are answers, not faults.
template <class F>
RunResult Run(F&& f);

void WriteBytes(const std::string& name, std::string_view bytes);
std::string ReadBytes(const std::string& name);

}  // namespace door::fuzz

#include "support/failure.h"

namespace door::fuzz {

template <class F>
RunResult Run(F&& f) {
  try {
    f();
  } catch (const DoorFailure& failure) {
    return {Ended::Failed, failure.errorNumber};
  } catch (const DoorEnd&) {
    return {Ended::EndedCall, 0};
  }
  return {};
}

}  // namespace door::fuzz
