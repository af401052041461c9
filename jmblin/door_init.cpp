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

#include "console/console.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "getsys/drop_files.h"
#include "jmblin/door_error.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_state.h"
#include "jmblin/status_line.h"
#include "jmblin/time_watch.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/files.h"
#include "support/text.h"

namespace door {
namespace {

// Checkpoints of start-up: its entry up to the configuration file, the
// configuration file with its placeholders, and everything after the choice
// of the reader. The choice itself passes one number per format (below).
constexpr int16_t kEntryLocation = 9907;
constexpr int16_t kConfigLocation = 10;
constexpr int16_t kRestLocation = 21;

constexpr int16_t kFossilSignature = 0x1954;

using ConfigLines = std::vector<std::string>;

std::string commandTail;

bool Holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// An environment variable's value; an unset variable is an empty text.
std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The command tail upper-cased, leading blanks removed.
std::string UpperCommandLine() {
  return UpperCased(LeadingBlanksRemoved(commandTail));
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
  DateTime now = TheClock().Now();
  ds.timeAdjust = 0;
  ds.doorStartMinute = static_cast<int16_t>(now.hour * 60 + now.minute);
  ds.lastActivity = SecondsOfDay();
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

// Reads the configuration file; lines 1 to 4 go into their fields. A file
// that cannot be read, or one of fewer than four lines, is a trapped failure.
ConfigLines ReadConfiguration(const std::string& path) {
  ConfigLines lines = SplitLines(ReadFileOrFail(path), 6);
  if (lines.size() < 4) Fail(62);  // Input Past End
  for (size_t i = 0; i < 4; ++i) lines[i] = BlanksTrimmed(lines[i]);
  UpperCaseInPlace(lines[0]);
  ds.dropFilePath = lines[0];
  ds.bbsName = lines[1];
  ds.sysopFirstName = lines[2];
  ds.sysopLastName = lines[3];
  ds.sysopName = ds.sysopFirstName + " " + ds.sysopLastName;
  return lines;
}

struct Placeholder {
  const char* text;
  const char* variable;
};

constexpr Placeholder kPlaceholders[] = {
    {"%PCBDRIVE%", "PCBDRIVE"},
    {"%PCBDIR%", "PCBDIR"},
    {"%PCBNODE%", "PCBNODE"},
    {"%WCNODEID%", "WCNODEID"},
};

// Replaces the first occurrence of each placeholder, in the table's order.
void ExpandPlaceholders(std::string& path) {
  for (const Placeholder& p : kPlaceholders) {
    size_t at = path.find(p.text);
    if (at != std::string::npos) path.replace(at, std::strlen(p.text), EnvText(p.variable));
  }
}

// USERINFO.DAT comes with the DOOR.SYS of its own directory, which is read
// first; then the USERINFO.DAT reader runs on the path as configured.
void ReadUserinfoWithDoorSys(const ConfigLines&) {
  std::string configured = ds.dropFilePath;
  ds.dropFilePath = configured.substr(0, configured.size() - 12) + "DOOR.SYS";
  ReadDoorSys();
  ds.dropFilePath = configured;
  ReadUserinfoDat();
}

// GTUSER.BBS names no port or node: configuration lines 5 and 6 give them.
void ReadGtuserWithConfig(const ConfigLines& config) {
  if (config.size() >= 5) {
    ds.comPortName = config[4];
    ds.comPort = NumericValue16(config[4]);
  }
  if (config.size() >= 6) ds.nodeNumber = NumericValue16(config[5]);
  if (ds.comPort < 1) ds.comPort = 1;
  if (ds.nodeNumber < 1) ds.nodeNumber = 1;
  ReadGtuserBbs();
}

struct ReaderChoice {
  int16_t dropFileType;
  int16_t location;  // the checkpoint of the test that chose it
  void (*read)(const ConfigLines&);
};

const ReaderChoice kReaders[] = {
    {1, 11, [](const ConfigLines&) { ReadPcboardSys(); }},
    {2, 12, [](const ConfigLines&) { ReadUsersSys(); }},
    {3, 13, [](const ConfigLines&) { ReadDoorSys(); }},
    {4, 14, [](const ConfigLines&) { ReadCallinfoBbs(); }},
    {6, 16, [](const ConfigLines&) { ReadDorinfoDef(); }},
    {7, 17, [](const ConfigLines&) { ReadSfdoorsDat(); }},
    {8, 18, ReadUserinfoWithDoorSys},
    {9, 19, ReadGtuserWithConfig},
    {10, 19, [](const ConfigLines&) { ReadTribbsSys(); }},
};

const ReaderChoice* ReaderFor(int16_t dropFileType) {
  for (const ReaderChoice& choice : kReaders) {
    if (choice.dropFileType == dropFileType) return &choice;
  }
  return nullptr;
}

[[noreturn]] void ConfigurationError() {
  LocalBeep();
  LocalWrite("\r\n");
  LocalWrite("Configuration error!  You must specify the path to one of the following:\r\n");
  LocalWrite("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n");
  LocalWrite("DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS\r\n");
  Delay(3);
  EndWithoutShutdown();
}

// The first name is the text before the first blank of the full name, when
// the drop file gave none.
void DeriveFirstName() {
  if (!ds.firstName.empty()) return;
  size_t blank = ds.userName.find(' ');
  if (blank != std::string::npos) ds.firstName = ds.userName.substr(0, blank);
}

// Opens the link with the settings the BBS left; a FOSSIL driver that does
// not answer ends the door.
void OpenLink() {
  if (ds.useFossil == 1) {
    SerialOpen(ds.comPort, ds.fossilAnswer, 0, 0, 0, 3, ds.useFossil);
    ds.linkOpened = 1;
    if (ds.fossilAnswer != kFossilSignature) {
      ClearScreen(0);
      ColorPrint("Fossil driver not initialized!", 12, 0, 1, 0, 10, 1, 1, 1, 0, 0);
      Delay(5);
      DoorExit("Y");
    }
    return;
  }
  SerialOpen(ds.comPort, ds.irq, 0, 0, 0, 3, ds.useFossil);
  ds.linkOpened = 1;
  ReportLinkOpenFailure();
}

// A call on standard input and output: /FD without LOCAL on the command line.
bool FossilCall() { return ds.useFossil == 1 && !CommandLineSaysLocal(); }

// With /FD the caller is on standard input and output whatever port the drop
// file names: some Unix boards write "COM0:" for every caller, who is on a
// pty. Only LOCAL on the command line makes such a call local. A DOOR.SYS
// whose port alone made the speed "LOCAL" shows its own speed again.
void DecideLocalMode() {
  if (!FossilCall()) {
    ds.localMode = ds.connectSpeed == "LOCAL" ? 1 : 0;
    return;
  }
  ds.localMode = 0;
  if (ds.dropFileType == 3 && ds.connectSpeed == "LOCAL" && !ds.doorSysSpeed.empty()) {
    ds.connectSpeed = ds.doorSysSpeed;
  }
}

}  // namespace

void SetCommandTail(std::string tail) { commandTail = std::move(tail); }

std::string CommandTail() { return commandTail; }

bool CommandLineSaysLocal() { return Holds(UpperCommandLine(), "LOCAL"); }

void DoorInit() {
  TrapScope scope(kEntryLocation);
  CheckDosVersion();
  CarrierStepBoundary();

  SetInitialValues();
  CarrierStepBoundary();

  ds.commandLine = UpperCommandLine();
  ReadLinkOptions(ds.commandLine);
  // A local run opens no link, so its terminal is the sysop's, /FD or not.
  ConsoleStartView(FossilCall() ? 0 : -1);
  CarrierStepBoundary();

  std::string configPath = ds.commandLine.substr(0, ds.commandLine.find(' '));
  if (CommandLineSaysLocal()) {
    ApplyLocalDefaults();
  } else {
    configPath = BlanksTrimmed(configPath);
    if (configPath.empty()) NoConfigurationPath();
    CarrierStepBoundary();

    scope.At(kConfigLocation);
    ConfigLines config = ReadConfiguration(configPath);
    ExpandPlaceholders(ds.dropFilePath);
    CarrierStepBoundary();

    const ReaderChoice* choice = ReaderFor(DropFileTypeForPath(ds.dropFilePath));
    if (!choice) {
      scope.At(kRestLocation);
      ConfigurationError();
    }
    scope.At(choice->location);
    choice->read(config);
  }
  scope.At(kRestLocation);
  CarrierStepBoundary();

  DeriveFirstName();
  DecideLocalMode();
  CarrierStepBoundary();

  StatusLine();
  ds.cursorRow = static_cast<int16_t>(LocalScreen().row());
  ds.cursorCol = static_cast<int16_t>(LocalScreen().col());
  CarrierStepBoundary();

  if (ds.localMode == 1) return;
  OpenLink();
  CarrierStepBoundary();

  CarrierEventOn(CheckCarrier);
}

}  // namespace door
