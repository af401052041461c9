// Everything a call leaves behind in the program, put back at once.
#pragma once

namespace door {

// The program as at its start: a fresh record, a fresh headless console
// without keys and without a node console endpoint, the link closed with the real backends and the carrier-loss
// event off, the system clock, exit code 0, the platform's DOS version and an
// empty command tail. The shutdown's progress and the error trap's scopes
// need nothing: they are put back as the call unwinds.
void ResetProgramState();

}  // namespace door
