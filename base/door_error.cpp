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
#include "support/system_log.h"
#include "support/text.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr const char* kErrorFile = "JMBLIN.ERR";

// What the caller reads before the door hands the line back to the board.
constexpr const char* kCallerNotice = "Sorry, the door stopped on an error; the sysop has been told.";

NoticeLinkOpener noticeLinkOpener = nullptr;

// The name the door's lines carry in the system log.
std::string SystemLogIdent() {
  std::string ident = ds.doorShortName.empty() ? std::string("jmblin") : ds.doorShortName;
  for (char& c : ident) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ident;
}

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
[[noreturn]] void HandOver(int16_t errorNumber, int16_t location, const std::string& detail) {
  ds.pendingError = errorNumber;
  ds.pendingErrorLocation = location;
  ds.pendingErrorDetail = detail;
  try {
    CarrierStepBoundary();
  } catch (const DoorEnd&) {
    throw;
  } catch (const DoorFailure& f) {
    // The shutdown that started there failed in turn: that failure is
    // reported, as its own trap would have done.
    DoorError(f.errorNumber, f.location, f.detail);
  } catch (...) {
    DoorError(ErrorNumberFromException(std::current_exception()), CurrentLocation());
  }
  DoorError(errorNumber, location, detail);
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

std::string WithDetail(const std::string& line, const std::string& detail) {
  return detail.empty() ? line : line + ": " + detail;
}

// A line may carry texts from outside (a device name, a drop-file field):
// made safe here, so every line of the file is one line and plain text.
// A door that cannot write its error file (a door directory it may not
// write, a file of another node's user) would otherwise end without a trace.
void AppendErrorLine(const std::string& line) {
  const std::string safe = LogSafe(line);
  std::string why;
  try {
    AppendLocked(kErrorFile, safe + kCrLf);
    return;
  } catch (const DoorFailure& f) {
    why = f.detail.empty() ? std::string(ErrorText(f.errorNumber)) : f.detail;
  } catch (...) {
    why = ErrorText(ErrorNumberFromException(std::current_exception()));
  }
  try {
    const std::string ident = SystemLogIdent();
    SystemLogLine(ident, safe);
    SystemLogLine(ident, LogSafe(std::string("the error file cannot be written: ") + why));
  } catch (...) {
    // Nowhere left to write to.
  }
}

void SetNoticeLinkOpener(NoticeLinkOpener opener) { noticeLinkOpener = opener; }

void TellCallerOfError() {
  try {
    if (!SerialIsOpen() && noticeLinkOpener != nullptr) {
      const NoticeLinkOpener open = noticeLinkOpener;
      noticeLinkOpener = nullptr;
      open();
    }
    if (!SerialIsOpen() || SerialCarrierLost() != 0) return;
    SerialSend(std::string(kCrLf) + kCallerNotice + kCrLf);
  } catch (...) {
    // A caller who cannot be told is not a failure of its own.
  }
}

void ReportLinkOpenFailure() {
  const LinkOpenFailure failure = SerialLastOpenFailure();
  if (failure.device.empty()) return;
  // The device name may come from the environment; AppendErrorLine makes it
  // safe like any other outside text.
  const std::string line =
      WithDetail(ErrorLineTrapForm(NumberOf(ErrorNumberFromErrno(failure.systemError)), CurrentLocation()),
                 failure.device + ": " + std::strerror(failure.systemError));
  // Never throws: an error file that cannot be written does not turn a lost
  // call into a trapped failure of its own.
  AppendErrorLine(line);
}

void DoorError(int16_t errorNumber, int16_t location, const std::string& detail) {
  // The report has no step boundaries: nothing it calls delivers the
  // carrier-loss event.
  const StepHold hold;
  // A failure while reporting ends the program without a report of its own;
  // the link is still put back as it was found.
  try {
    TrapScope trap(loc::kDoorError);
    // The line carries the moment of the failure, not the end of the pause.
    const std::string line = WithDetail(ErrorLineTrapForm(errorNumber, location), detail);
    ShowError(errorNumber);
    AppendErrorLine(line);
  } catch (...) {
  }
  TellCallerOfError();
  try {
    if (SerialIsOpen()) SerialClose();
  } catch (...) {
  }
  ds.pendingError = 0;
  ds.pendingErrorLocation = 0;
  ds.pendingErrorDetail.clear();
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
      HandOver(f.errorNumber, f.location, f.detail);
    } catch (...) {
      // A standard failure has left its routines before it is caught here, so
      // only the location of the scopes still armed around the body is known.
      HandOver(ErrorNumberFromException(std::current_exception()), CurrentLocation(), {});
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
