// A door's whole program in one call: the kit's RunDoorProgram
// (kivo/program.h), and the form the test kit runs a call in process with.
#pragma once

#include <optional>
#include <string>

#include "kivo/program.h"

namespace door {

// The answer to `<command> --help` or `<command> --version` as the whole
// command line, from the identity; nullopt for every other command line.
std::optional<std::string> IdentityHelpOrVersion(int argc, char** argv,
                                                 const DoorIdentity& identity);

// The call itself, to be run under RunDoor: the identity stored, start-up,
// terminal detection, then body under the application's trap; a body that
// returns ends the call through DoorExit(ExitAnswer::kNormal).
[[noreturn]] void RunCall(const DoorIdentity& identity, const DoorBody& body);

// Where a call runs: the process's own terminal and signals (a real call),
// or none of them (a call run inside a test, which puts in its own link,
// keys and clock first).
enum class CallPlatform { kProcess, kInProcessTest };

// RunDoorProgram with the platform chosen. kInProcessTest takes over no
// signal, brings up no view and no node console and answers no --help.
int RunDoorProgramOn(int argc, char** argv, const DoorIdentity& identity, const DoorBody& body,
                     CallPlatform platform);

}  // namespace door
