// The sysop's shell (F5).
#pragma once

namespace door {

// Tells the caller to wait and runs the sysop's command interpreter on the
// sysop's terminal until the sysop leaves it; then the caller presses ENTER
// and gets the old screen and the half-typed line back. The door does
// nothing else meanwhile, but a caller who hangs up is noticed and ends the
// call once the shell has returned. A termination signal (the board hanging
// up, a sysop stopping the node) ends the shell: the sysop is told on the
// shell's terminal, the shell is hung up 3 s later (killed 2 s after that),
// and the call ends as after a lost carrier. A shell that cannot be started
// is a trapped failure.
void SysopShell();

}  // namespace door
