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
// Appends one line (CR LF added) to JMBLIN.ERR under a lock, its control
// characters made blanks (LogSafe).
void AppendErrorLine(const std::string& line);

// When the last open of the link failed with a reason (a COM port that is
// missing, not a terminal, not ours to open), appends the trap-form line for
// it at the current location, followed by the device and the system's reason.
// The call itself then ends through the lost-carrier path.
void ReportLinkOpenFailure();

// Shows the failure, appends the trap-form line, releases the link and ends
// the program with exit code 0. Never returns.
[[noreturn]] void DoorError(int16_t errorNumber, int16_t location);
[[noreturn]] inline void DoorError(ErrorNumber errorNumber, int16_t location) {
  DoorError(NumberOf(errorNumber), location);
}

// Runs body under the outermost trap: a trapped failure becomes DoorError,
// and every end of the program (DoorEnd) returns its exit code here.
int RunDoor(void (*body)());

}  // namespace door
