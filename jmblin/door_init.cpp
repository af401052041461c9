// Door start-up: command line, configuration file, drop file, status line and
// the link to the caller.
#include "jmblin/door_init.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "display/status_line.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "jmblin/caller_link.h"
#include "jmblin/caller_options.h"
#include "jmblin/door_exit.h"
#include "jmblin/drop_path_check.h"
#include "jmblin/time_watch.h"
#include "nodeconsole/node_console.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/command_tail.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/files.h"
#include "support/text.h"
#include "support/trap_locations.h"

namespace door {
namespace {

using ConfigLines = std::vector<std::string>;

bool Holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// An environment variable's value; an unset variable is an empty text.
std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Ends the program with exit code 0 without the shutdown: the two
// configuration failures, where there is nothing to write back.
[[noreturn]] void EndWithoutShutdown() {
  SetExitCodeValue(0);
  throw DoorEnd{0};
}

// DOS below 3 is refused; the shutdown then finds no drop file to write.
void CheckDosVersion() {
  int16_t major = 0;
  int16_t minor = 0;
  DosVersion(major, minor);
  if (major >= 3) return;
  LocalBeep();
  LocalClearScreen();
  LocalWrite("\r\n");
  LocalWrite("This program requires the use of DOS 3.x and above!!");
  LocalBeep();
  Delay(3);
  DoorExit("N");
}

void SetInitialValues() {
  ds.timeAdjust = 0;
  StartTimeAccounting();
  ds.lastActivity = SteadySeconds();
  ds.cursorKeyMode = 0;
  ds.exitOnCarrierLoss = 1;
  ds.carrierLost = 0;
  ds.cursorRow = 1;
  ds.cursorCol = 1;
}

// The IRQ and FOSSIL options. Without "/" the two characters "after" it are
// the first two of the line, as the option has always been read.
void ReadLinkOptions(const std::string& line) {
  if (Holds(line, "/") || Holds(line, "*")) {
    if (Holds(line, "%IRQ%")) {
      ds.irq = NumericValue16(EnvText("IRQ"));
    } else {
      size_t slash = line.find('/');
      size_t from = slash == std::string::npos ? 0 : slash + 1;
      ds.irq = NumericValue16(line.substr(from, 2));
    }
  }
  if (Holds(line, "/FD")) ds.useFossil = 1;
}

// The options of boards that hand over a socket or a UTF-8 caller. A socket
// named on the command line is the link even with /FD.
CallerOptions ReadTodaysOptions(const std::string& line) {
  const CallerOptions options = ReadCallerOptions(line);
  ds.utf8Caller = options.utf8 ? 1 : 0;
  ds.utf8Detect = options.detectUtf8 && !options.utf8 ? 1 : 0;
  if (options.socket >= 0) ds.useFossil = 0;
  return options;
}

// A socket named on the command line wins over what the drop file says.
void ApplyCommandLineSocket(const CallerOptions& options) {
  if (options.socket < 0) return;
  ds.socketCall = 1;
  ds.socketHandle = options.socket;
}

// The caller of a local run is the sysop at the console.
void ApplyLocalDefaults() {
  DateTime now = TheClock().Now();
  ds.userName = "SysOp";
  ds.firstName = "SysOp";
  ds.timeLeftAtStart = 999;
  ds.timesOn = 1;
  ds.bbsName = "Local";
  ds.comPort = 1;
  ds.localMode = 1;
  ds.nodeNumber = 1;
  ds.screenDisplay = -1;
  SetLoginTimeToNow();
  char date[16];
  std::snprintf(date, sizeof date, "%02d%02d%02d", now.month % 100, now.day % 100,
                now.year % 100);
  ds.lastCallDate = date;
  ds.connectSpeed = "LOCAL";
  ds.lockedSpeed = "LOCAL";
  ds.ansiDetected = -1;
  ds.colorMode = -1;
}

[[noreturn]] void NoConfigurationPath() {
  LocalErrorBanner();
  LocalWrite("No Configuration file has been specified!");
  Delay(3);
  EndWithoutShutdown();
}

// Reads the configuration file; lines 1 to 4 go into their fields, and
// line 1 as read into lineAsRead. A file that cannot be read, or one of
// fewer than four lines, is a trapped failure.
ConfigLines ReadConfiguration(const std::string& path, std::string& lineAsRead) {
  ConfigLines lines = SplitLines(ReadFileOrFail(path), 6);
  if (lines.size() < 4) {
    Fail(ErrorNumber::InputPastEnd,
         PathProblem(ResolvePath(path), 0) + std::to_string(lines.size()) + " lines, fewer than 4");
  }
  lineAsRead = lines[0];
  for (size_t i = 0; i < 4; ++i) lines[i] = BlanksTrimmed(lines[i]);
  UpperCaseInPlace(lines[0]);
  ds.dropFilePath = lines[0];
  ds.bbsName = lines[1];
  ds.sysopFirstName = lines[2];
  ds.sysopLastName = lines[3];
  ds.sysopName = ds.sysopFirstName + " " + ds.sysopLastName;
  return lines;
}

// Replaces the first occurrence of each placeholder, in the table's order.
void ExpandPlaceholders(std::string& path) {
  for (const Placeholder& p : kPlaceholders) {
    size_t at = path.find(p.text);
    if (at != std::string::npos) path.replace(at, std::strlen(p.text), EnvText(p.variable));
  }
}

// USERINFO.DAT comes with the DOOR.SYS of its own directory, which is read
// first; then the USERINFO.DAT reader runs on the path as configured.
void ReadSameDirectoryDoorSys() {
  std::string configured = ds.dropFilePath;
  ds.dropFilePath = configured.substr(0, configured.size() - 12) + "DOOR.SYS";
  ReadDropFileAs(DropFileType::DoorSys);
  ds.dropFilePath = configured;
}

// GTUSER.BBS names no port or node: configuration lines 5 and 6 give them.
void PortAndNodeFromConfig(const ConfigLines& config) {
  if (config.size() >= 5) {
    ds.comPortName = config[4];
    ds.comPort = NumericValue16(config[4]);
  }
  if (config.size() >= 6) ds.nodeNumber = NumericValue16(config[5]);
  if (ds.comPort < 1) ds.comPort = 1;
  if (ds.nodeNumber < 1) ds.nodeNumber = 1;
}

// Start-up's own step before a format's reader, then the reader.
void RunReader(const DropFormat& format, const ConfigLines& config) {
  switch (format.before) {
    case BeforeReading::Nothing:
      break;
    case BeforeReading::SameDirectoryDoorSys:
      ReadSameDirectoryDoorSys();
      break;
    case BeforeReading::PortAndNodeFromConfig:
      PortAndNodeFromConfig(config);
      break;
  }
  ReadDropFileAs(format.type);
}

// A drop-file path start-up cannot use. The text is the one sysops know,
// kept as it stands: it is no list of the registry's rows (DOOR32.SYS, which
// came later, is not in it), so a new format leaves it alone. Besides the
// sysop's screen, which a node run without one never shows, the error file
// gets a line naming the path and what is wrong with it, and a caller
// already on the line is told.
[[noreturn]] void ConfigurationError(const std::string& detail) {
  LocalBeep();
  LocalWrite("\r\n");
  LocalWrite("Configuration error!  You must specify the path to one of the following:\r\n");
  LocalWrite("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n");
  LocalWrite("DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS\r\n");
  AppendErrorLine(WithDetail(ErrorLineTrapForm(NumberOf(ErrorNumber::BadFileName), CurrentLocation()), detail));
  TellCallerOfError();
  Delay(3);
  EndWithoutShutdown();
}

// Start-up found that the node's console endpoint is to be set up.
bool nodeConsoleDue = false;

// The socket the command line names, for a notice before start-up opens it.
int32_t noticeSocket = -1;

// Opens the link the command line names, only to tell the caller that the
// door cannot run (start-up has not opened it yet).
void OpenLinkForNotice() {
  if (ds.useFossil == 1) {
    int16_t answer = 0;
    SerialOpen(ds.comPort, answer, 0, 0, 0, 3, 1);
  } else if (noticeSocket >= 0) {
    SerialOpenSocket(noticeSocket);
  }
}

// The first name is the text before the first blank of the full name, when
// the drop file gave none.
void DeriveFirstName() {
  if (!ds.firstName.empty()) return;
  size_t blank = ds.userName.find(' ');
  if (blank != std::string::npos) ds.firstName = ds.userName.substr(0, blank);
}

// Opens the link; from now on the shutdown releases it, also when a FOSSIL
// driver that does not answer ends the door at once. A UTF-8 caller's
// translation is on from the first byte.
void OpenLink() {
  SetNoticeLinkOpener(nullptr);
  ds.linkOpened = 1;
  SerialSetUtf8(ds.utf8Caller == 1);
  OpenCallerLink();
}

// A call on standard input and output, /FD, or on a socket, /S<n>, without
// LOCAL on the command line.
bool LinkOnCommandLine(const CallerOptions& options) {
  return (ds.useFossil == 1 || options.socket >= 0) && !CommandLineSaysLocal();
}

// With /FD (or /S<n>) the caller is on the link the command line names
// whatever port the drop file names: some Unix boards write "COM0:" for
// every caller, who is on a pty. Only LOCAL on the command line makes such a
// call local. A drop file whose port alone made the speed "LOCAL" shows its
// own speed again (and a format that writes the speed back, such as
// CALLINFO.BBS's speed code, then gives the board back what it wrote).
void DecideLocalMode(const CallerOptions& options) {
  if (!LinkOnCommandLine(options)) {
    ds.localMode = ds.connectSpeed == "LOCAL" ? 1 : 0;
    return;
  }
  ds.localMode = 0;
  if (ds.connectSpeed == "LOCAL" && !ds.dropFileSpeed.empty()) ds.connectSpeed = ds.dropFileSpeed;
}

}  // namespace

void OpenNodeConsoleWhenDue() {
  if (!nodeConsoleDue) return;
  nodeConsoleDue = false;
  NodeConsoleOpen(ds.nodeNumber);
}

void DoorInit() {
  TrapScope scope(loc::kDoorInit);
  nodeConsoleDue = false;
  CheckDosVersion();
  CarrierStepBoundary();

  SetInitialValues();
  CarrierStepBoundary();

  ds.commandLine = UpperCommandLine();
  ReadLinkOptions(ds.commandLine);
  const CallerOptions options = ReadTodaysOptions(ds.commandLine);
  // A local run opens no link, so its terminal is the sysop's, /FD or not.
  ConsoleStartView(LinkOnCommandLine(options) && ds.useFossil == 1 ? 0 : -1);
  CarrierStepBoundary();

  // A caller waiting on a link the command line names hears of a start-up
  // that fails before the link is opened.
  if (LinkOnCommandLine(options)) {
    noticeSocket = options.socket;
    SetNoticeLinkOpener(OpenLinkForNotice);
  }

  std::string configPath = ds.commandLine.substr(0, ds.commandLine.find(' '));
  if (CommandLineSaysLocal()) {
    ApplyLocalDefaults();
  } else {
    configPath = BlanksTrimmed(configPath);
    if (configPath.empty()) NoConfigurationPath();
    CarrierStepBoundary();

    scope.At(loc::kConfigFile);
    std::string lineAsRead;
    ConfigLines config = ReadConfiguration(configPath, lineAsRead);
    ExpandPlaceholders(ds.dropFilePath);
    CarrierStepBoundary();

    // A control character (a NUL above all) would make the name the format
    // is chosen by differ from the name the system opens.
    if (HoldsControlCharacter(lineAsRead) || HoldsControlCharacter(ds.dropFilePath)) {
      scope.At(loc::kDoorInitRest);
      ConfigurationError(DropPathProblem(lineAsRead, ds.dropFilePath));
    }
    // The format is chosen without regard to case: a placeholder's value is
    // not upper-cased, and Linux boards name their drop files in lower case
    // (a whole path such as /srv/bbs/temp/door.sys in PCBDIR).
    const DropFormat* format = DropFormatForPath(UpperCased(ds.dropFilePath));
    if (!format) {
      scope.At(loc::kDoorInitRest);
      ConfigurationError(DropPathProblem(lineAsRead, ds.dropFilePath));
    }
    ds.dropFilePathContext = DropPathContext(lineAsRead, ds.dropFilePath);
    scope.At(format->chosenLocation);
    RunReader(*format, config);
    ApplyCommandLineSocket(options);
  }
  scope.At(loc::kDoorInitRest);
  CarrierStepBoundary();

  DeriveFirstName();
  DecideLocalMode(options);
  CarrierStepBoundary();

  StatusLine();
  ds.cursorRow = static_cast<int16_t>(LocalScreen().row());
  ds.cursorCol = static_cast<int16_t>(LocalScreen().col());
  CarrierStepBoundary();

  // A door without a local view can be watched from another terminal: the
  // node's console endpoint, once the node number is known. It is set up
  // once the first byte is on its way to the caller (OpenNodeConsoleWhenDue):
  // a watcher has nothing to see before it, and the caller's first byte need
  // not wait for the dozen system calls of the set-up.
  nodeConsoleDue = !ConsoleHasView();

  SetNoticeLinkOpener(nullptr);
  if (ds.localMode == 1) return;
  OpenLink();
  CarrierStepBoundary();

  CarrierEventOn(CheckCarrier);
}

}  // namespace door
