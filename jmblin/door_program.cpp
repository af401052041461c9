// A door's whole program: its identity, the command line, the platform's
// signals, view and node console, start-up and terminal detection, the body
// under the error trap, and the exit code.
#include "jmblin/door_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "jmblin/terminal_detect.h"
#include "nodeconsole/node_console.h"
#include "nodeconsole/watcher.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/failure.h"
#include "support/start_signals.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// The call being run: RunDoor takes a plain routine, which finds them here.
const DoorIdentity* runningIdentity = nullptr;
const DoorBody* runningBody = nullptr;

std::string CommandOf(const DoorIdentity& identity) {
  if (!identity.command.empty()) return identity.command;
  std::string command;
  for (const char c : identity.shortName) {
    if (c == ' ') continue;
    command += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return command.empty() ? std::string("door") : command;
}

std::string FrameworkHelp(const DoorIdentity& identity) {
  const std::string c = CommandOf(identity);
  const std::string pad(c.size(), ' ');
  return "usage: " + c + " <config> [/FD] [/S<n>] [/U | /UA] [LOCAL] [/n] [*] [%IRQ%]\n" +
         "       " + c + " --console [N] [--view]\n" +
         "       " + c + " --help | --version\n"
         "\n"
         "  <config>  the configuration file: line 1 the drop file's path (DOOR.SYS,\n"
         "            DOOR32.SYS, ...), 2 the BBS name, 3 and 4 the sysop's names\n"
         "  /FD       the caller is on standard input and output (a pty, pipe or socket\n"
         "            from the BBS); without it the door opens the drop file's COM port,\n"
         "            COMn=/dev/... or /dev/ttyS<n-1>, or DOOR32.SYS's telnet socket\n"
         "  /S<n>     the caller is on the telnet socket with descriptor n\n"
         "  /U, /UA   the caller's terminal speaks UTF-8; /UA: find out at the start\n"
         "  LOCAL     a local run: the sysop at the console is the caller\n"
         "  /n        the UART's IRQ line (/4, /10); accepted, Linux does not need it\n"
         "  %IRQ%     with / or *: the IRQ line from the environment variable IRQ\n"
         "  --console lists the nodes whose doors run without a local screen; with N,\n"
         "            watches node N and types on it (--view: watches only); Ctrl-]\n"
         "            detaches\n"
         "  --help    this text\n"
         "  --version the door's version\n"
         "\n"
         "Options may be in any case. " + identity.name +
         " writes JMBLIN.ERR in its directory when it fails.\n";
}

// Writes all of text to fd; false when it cannot. The standard streams are
// never named: a program that does builds their locales at every start.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void StoreIdentity(const DoorIdentity& identity) {
  ds.doorName = identity.name;
  ds.doorShortName = identity.shortName;
  ds.doorVersion = identity.version;
  ds.inactivityLimit = identity.inactivityLimit;
}

void Call() { RunCall(*runningIdentity, *runningBody); }

std::string CommandTailOf(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace

// The door's own steps run under the application's trap (location 0).
void RunCall(const DoorIdentity& identity, const DoorBody& body) {
  StoreIdentity(identity);
  DoorInit();
  CarrierStepBoundary();
  DetectTerminal();
  OpenNodeConsoleWhenDue();
  TrapScope app(loc::kNone);
  CarrierStepBoundary();
  body();
  DoorExit(ExitAnswer::kNormal);
}

std::optional<std::string> IdentityHelpOrVersion(int argc, char** argv,
                                                 const DoorIdentity& identity) {
  if (argc != 2) return std::nullopt;
  if (std::strcmp(argv[1], "--help") == 0)
    return identity.helpText.empty() ? FrameworkHelp(identity) : identity.helpText;
  if (std::strcmp(argv[1], "--version") == 0) {
    if (!identity.versionText.empty()) return identity.versionText;
    return CommandOf(identity) + " " + identity.version + "\n";
  }
  return std::nullopt;
}

int RunDoorProgramOn(int argc, char** argv, const DoorIdentity& identity, const DoorBody& body,
                     CallPlatform platform) {
  const bool process = platform == CallPlatform::kProcess;
  if (process) {
    // First of all: a Ctrl-C or hang-up from now on waits for the door's
    // handlers (SerialInstallSignals lets it in) instead of killing the door
    // before the board gets its drop file back. A main that held them itself
    // already changes nothing.
    HoldStartSignals();
    if (const auto text = IdentityHelpOrVersion(argc, argv, identity))
      return WriteAll(STDOUT_FILENO, *text) ? 0 : 1;
    if (const auto code = nodeconsole::RunWatcherCommand(argc, argv)) return *code;
  }
  SetCommandTail(CommandTailOf(argc, argv));
  if (process) {
    ConsoleAllowView(true);
    NodeConsoleAllow(true);
    SerialInstallSignals();
  }
  runningIdentity = &identity;
  runningBody = &body;
  const int code = RunDoor(Call);
  runningIdentity = nullptr;
  runningBody = nullptr;
  // Every way out of the call ends at RunDoor: the watchers hear of it and
  // the node's socket goes.
  if (process) NodeConsoleClose();
  // Someone who typed the bare name at a shell has just seen the banner go
  // by without a word on what to type. A board always gives the door a
  // configuration path, so no caller ever gets this line.
  if (process && argc == 1 && isatty(STDERR_FILENO) == 1) {
    const std::string c = CommandOf(identity);
    (void)WriteAll(STDERR_FILENO, "usage: " + c + " CONFIG [options]; " + c + " --help\n");
  }
  return code;
}

int RunDoorProgram(int argc, char** argv, const DoorIdentity& identity, const DoorBody& body) {
  return RunDoorProgramOn(argc, argv, identity, body, CallPlatform::kProcess);
}

}  // namespace door
