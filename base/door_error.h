// The error report: local screen, error file, end of the program.
#pragma once

#include <cstdint>
#include <string>

#include "support/error_numbers.h"

namespace door {

// The two lines of the error file, without CR LF, for the clock's now.
std::string ErrorLineTrapForm(int16_t errorNumber, int16_t location);
std::string ErrorLineShutdownForm(int16_t errorNumber, int16_t location);
// A number field: blank or minus, digits, one trailing blank.
std::string NumberField(int32_t value);
// A line of either form followed by what the failure happened to, when that
// is known: ": " and the detail ("PATH: reason").
std::string WithDetail(const std::string& line, const std::string& detail);
// Appends one line (CR LF added) to JMBLIN.ERR under a lock, its control
// characters made blanks (LogSafe). Never throws: when the error file
// cannot take it, the same line goes to the system log, under the door's
// short name in lower case, followed by why the file could not be written.
void AppendErrorLine(const std::string& line);

// Tells the caller in one line that the door stops on an error, before the
// door returns to the board: on the link when it is open, otherwise on the
// one a notice opener (below) brings up. Never throws.
void TellCallerOfError();
// Start-up's way to reach a caller before it opens the link itself: a
// routine that opens the link the command line names, only for the notice.
// nullptr (the default) when there is none.
using NoticeLinkOpener = void (*)();
void SetNoticeLinkOpener(NoticeLinkOpener opener);

// When the last open of the link failed with a reason (a COM port that is
// missing, not a terminal, not ours to open), appends the trap-form line for
// it at the current location, followed by the device and the system's reason.
// The call itself then ends through the lost-carrier path.
void ReportLinkOpenFailure();

// Shows the failure, appends the trap-form line (with the detail when one
// is given), tells the caller, releases the link and ends the program with
// exit code 0. Never returns.
[[noreturn]] void DoorError(int16_t errorNumber, int16_t location, const std::string& detail = {});
[[noreturn]] inline void DoorError(ErrorNumber errorNumber, int16_t location,
                                   const std::string& detail = {}) {
  DoorError(NumberOf(errorNumber), location, detail);
}

// Runs body under the outermost trap: a trapped failure becomes DoorError,
// and every end of the program (DoorEnd) returns its exit code here.
int RunDoor(void (*body)());

}  // namespace door
