// A door's program: its identity, its whole run in one call, and its end.
//
//   int main(int argc, char** argv) {
//     return door::RunDoorProgram(argc, argv, {.name = "Hello Door",
//                                 .shortName = "HELLO", .version = "1.0"},
//                                 [] { door::ColorPrint("Hello!", {}); });
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace door {

// Who the door is: shown to the sysop, used for its files and its texts.
struct DoorIdentity {
  std::string name;       // "BBS Kivo": the goodbye line, the status line
  std::string shortName;  // "KIVO": the top-ten pointer file <shortName>.BUL
  // "v1.0": --version prints it after the command's name; the status line
  // joins it to the name as it stands ("Hello Door" and "v1.0" show
  // "Hello Doorv1.0"; " 1.0" with a leading blank shows "Hello Door 1.0").
  std::string version;
  // Seconds a caller may stay idle at a prompt; below 60 means 300.
  int16_t inactivityLimit = 180;
  // The command's name in --help and --version (default: shortName in
  // lower case).
  std::string command = {};
  // Replace the texts of --help and --version (each printed as it stands);
  // empty for the framework's own.
  std::string helpText = {};
  std::string versionText = {};
};

using DoorBody = std::function<void()>;

// The door's whole program; main returns what it returns:
//   <command> <config> [/FD] [/S<n>] [/U | /UA] [LOCAL] [/n] [*] [%IRQ%]
//   <command> --console [N] [--view]     the sysop's node console
//   <command> --help | --version
// Call it first in main: from its first instruction a hang-up or Ctrl-C
// waits for the door's own handlers instead of killing the door. For a call
// it stores the identity, reads the command line, the
// configuration file and the board's drop file, takes over the hang-up and
// termination signals, brings up the sysop's local screen where the door has
// a terminal and the node console where it has none, opens the link to the
// caller, finds out what the caller's terminal shows (ANSI, colour, UTF-8),
// then runs body. A body that returns ends the call normally
// (DoorExit(ExitAnswer::kNormal)). A failure the body does not handle is
// reported on the local screen and in JMBLIN.ERR and ends the program; a
// C++ exception goes there as an error number for its kind
// (std::runtime_error 5, std::bad_alloc 7, std::out_of_range 9), without
// its message.
//
// Exit codes for the board: 0 after a normal end, a hang-up, the time limit,
// a failure; after DoorExit(ExitAnswer::kLogOff) 62 (1 for CALLINFO.BBS
// and USERINFO.DAT boards).
int RunDoorProgram(int argc, char** argv, const DoorIdentity& identity, const DoorBody& body);

// How the door ends.
enum class ExitAnswer : int16_t {
  kNormal,  // goodbye texts, the drop file written back, back to the board
  kQuiet,   // no goodbye texts; the drop file written back
  kLogOff,  // written back with the log-off mark, then the modem hangs up
};

// Ends the call: the goodbye texts, the drop file written back in the format
// it was read in, the link released, the exit code. Never returns (the
// program unwinds to RunDoorProgram, which returns the code).
[[noreturn]] void DoorExit(ExitAnswer answer = ExitAnswer::kNormal);

}  // namespace door
