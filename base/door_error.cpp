#include "base/door_error.h"

#include <exception>

#include "base/door_state.h"
#include "console/console.h"
#include "serial/serial.h"
#include "support/dos_services.h"
#include "support/error_numbers.h"
#include "support/failure.h"
#include "support/files.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr const char* kErrorFile = "JMBLIN.ERR";

std::string ErrorLine(int16_t errorNumber, const char* between, int16_t location) {
  return "Jambline: ERROR # " + NumberField(errorNumber) + between + NumberField(location) +
         " ON " + DateText() + " AT " + TimeText();
}

// The report on the local screen: banner, text, and a pause the sysop may cut
// short with a key.
void ShowError(int16_t errorNumber) {
  LocalErrorBanner();
  LocalColor(12 + 16, 0);
  LocalWrite(ErrorText(errorNumber));
  LocalColor(15, 0);
  LocalWrite(std::string("  Aborting.......") + kCrLf);
  DelayOrKey(2);
}

// The trap's hand-over of a failure to the report. The hand-over is a step
// boundary: a carrier lost just now may end the door through the shutdown
// first, which then records the pending failure itself.
[[noreturn]] void HandOver(int16_t errorNumber, int16_t location) {
  ds.pendingError = errorNumber;
  ds.pendingErrorLocation = location;
  try {
    CarrierStepBoundary();
  } catch (const DoorEnd&) {
    throw;
  } catch (const DoorFailure& f) {
    // The shutdown that started there failed in turn: that failure is
    // reported, as its own trap would have done.
    DoorError(f.errorNumber, f.location);
  } catch (...) {
    DoorError(ErrorNumberFromException(std::current_exception()), CurrentLocation());
  }
  DoorError(errorNumber, location);
}

}  // namespace

std::string NumberField(int32_t value) {
  const int64_t v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " ";
}

std::string ErrorLineTrapForm(int16_t errorNumber, int16_t location) {
  return ErrorLine(errorNumber, " in Line", location);
}

std::string ErrorLineShutdownForm(int16_t errorNumber, int16_t location) {
  return ErrorLine(errorNumber, " AT LINE ", location);
}

void AppendErrorLine(const std::string& line) { AppendLocked(kErrorFile, line + kCrLf); }

void DoorError(int16_t errorNumber, int16_t location) {
  // A failure while reporting ends the program without a report of its own;
  // the link is still put back as it was found.
  try {
    TrapScope trap(loc::kDoorError);
    // The line carries the moment of the failure, not the end of the pause.
    const std::string line = ErrorLineTrapForm(errorNumber, location);
    ShowError(errorNumber);
    AppendErrorLine(line);
  } catch (...) {
  }
  try {
    if (SerialIsOpen()) SerialClose();
  } catch (...) {
  }
  ds.pendingError = 0;
  ds.pendingErrorLocation = 0;
  throw DoorEnd{0};
}

int RunDoor(void (*body)()) {
  int exitCode = 0;
  try {
    try {
      body();
      exitCode = ExitCode();
    } catch (const DoorEnd&) {
      throw;
    } catch (const DoorFailure& f) {
      HandOver(f.errorNumber, f.location);
    } catch (...) {
      // A standard failure has left its routines before it is caught here, so
      // only the location of the scopes still armed around the body is known.
      HandOver(ErrorNumberFromException(std::current_exception()), CurrentLocation());
    }
  } catch (const DoorEnd& end) {
    exitCode = end.exitCode;
  }
  ConsoleStopView();
  return exitCode;
}

}  // namespace door
