// A command interpreter run on the sysop's terminal as its foreground job.
#pragma once

#include <functional>
#include <string>

#include "console/shell_stop.h"

namespace door {

// The sysop's command interpreter: COMSPEC, else SHELL, else /bin/sh (a
// variable that is set but empty counts as unset).
std::string ShellProgram();

// Runs program (a path, or a name looked up in PATH) without arguments, so
// that it prompts, on the terminal tty in that terminal's current modes, as
// the terminal's foreground process group, and waits until it ends. Its
// standard input, output and error are the terminal; it inherits no other
// descriptor of the door (the caller's line least of all) and no signal
// the door ignores or blocks. watch runs about once a second meanwhile. The
// terminal's foreground group is given back afterwards; a terminal that hung
// up meanwhile raises SIGHUP in the door, which the kernel sent to the
// shell's group alone. Returns 0 once the
// program has run, whatever its exit status, else the errno value why it
// could not be started. stopping is looked at whenever the wait wakes (a
// signal wakes it): once it gives a termination signal, the shell is told
// and ended as shell_stop.h says.
int RunOnTerminal(int tty, const std::string& program, const std::function<void()>& watch,
                  const ShellStopCheck& stopping = {});

}  // namespace door
