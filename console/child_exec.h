// Starting a program in a forked child for the sysop (the shell on the
// sysop's terminal, the shell on a watcher's pty), with a start that fails
// told apart from a program that ran and failed: the child writes its errno
// on a close-on-exec pipe when exec fails, and an exec that succeeds closes
// the pipe unwritten.
#pragma once

namespace door {

// Marks every descriptor above 2 close-on-exec (the error pipe included).
void CloseOthersOnExec();

// Writes error on the error pipe and ends the child with status 127.
[[noreturn]] void ReportStartFailure(int error, int errorFd);

// In the child: runs program (a path, or a name looked up in PATH) without
// arguments, its name the program's last path component, with every
// descriptor above 2 closed; a failed exec is reported on errorFd.
[[noreturn]] void ExecInChild(const char* program, int errorFd);

// In the parent, once the child has started: 0 when its exec succeeded
// (the pipe closed unwritten), else the errno it reported.
int ChildStartError(int readFd);

}  // namespace door
