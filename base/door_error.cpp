#include "base/door_error.h"

#include <cstring>
#include <exception>

#include "base/door_state.h"
#include "console/console.h"
#include "serial/serial.h"
#include "support/dos_services.h"
#include "support/error_numbers.h"
#include "support/failure.h"
#include "support/files.h"
#include "support/text.h"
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

// A line may carry texts from outside (a device name, a drop-file field):
// made safe here, so every line of the file is one line and plain text.
void AppendErrorLine(const std::string& line) {
  AppendLocked(kErrorFile, LogSafe(line) + kCrLf);
}

void ReportLinkOpenFailure() {
  const LinkOpenFailure failure = SerialLastOpenFailure();
  if (failure.device.empty()) return;
  // The device name may come from the environment; AppendErrorLine makes it
  // safe like any other outside text.
  const std::string line =
      ErrorLineTrapForm(NumberOf(ErrorNumberFromErrno(failure.systemError)), CurrentLocation()) + ": " +
      failure.device + ": " + std::strerror(failure.systemError);
  try {
    AppendErrorLine(line);
  } catch (...) {
    // An error file that cannot be written must not turn a lost call into
    // a trapped failure of its own.
  }
}

void DoorError(int16_t errorNumber, int16_t location) {
  // The report has no step boundaries: nothing it calls delivers the
  // carrier-loss event.
  const StepHold hold;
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
  // Every way out leaves the line and the sysop's terminal as they were
  // found, even one that did not pass through the shutdown's own close.
  SerialClose();
  ConsoleStopView();
  return exitCode;
}

}  // namespace door
