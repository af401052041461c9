// DOOR32.SYS, line by line, and what its link lines mean.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/door32_sys.h"
#include "getsys/drop_files.h"
#include "getsys/line_fields.h"
#include "support/clock.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// Line 1, the comm type.
enum CommType : int16_t { kLocal = 0, kSerial = 1, kTelnet = 2 };

// Line 3: a number of bits per second; kept as the number's text, so a
// damaged line can never read as "LOCAL" and turn a remote call local.
void ReadBaudRate(const std::string& line) {
  ds.connectSpeed = std::to_string(NumericValue32(line));
  ds.dropFileSpeed = ds.connectSpeed;
  ds.lockedSpeed = ds.connectSpeed;
}

// Line 10: ANSI, AVATAR and RIP terminals all show colour and ANSI.
void ReadEmulation(const std::string& line) {
  ds.door32Emulation = NumericValue16(line);
  const bool ansi = ds.door32Emulation >= 1 && ds.door32Emulation <= 3;
  ds.ansiDetected = ansi ? int16_t{-1} : int16_t{0};
  ds.colorMode = ds.ansiDetected;
}

constexpr std::array<DropLine, kDoor32SysLines> kDoor32Sys{{
    {1, "comm type (0 local, 1 serial, 2 telnet)", {codec::ReadNumber<&DoorState::door32CommType>, nullptr}},
    {2, "comm port number or socket descriptor", {codec::ReadNumber<&DoorState::door32Handle>, nullptr}},
    {3, "baud rate", {ReadBaudRate, nullptr}},
    {4, "BBS software name and version", {codec::ReadText<&DoorState::door32Software>, nullptr}},
    {5, "user record number", {codec::ReadNumber<&DoorState::userRecord>, nullptr}},
    {6, "caller's real name", {codec::ReadText<&DoorState::userName>, nullptr}},
    {7, "caller's handle", {codec::ReadText<&DoorState::alias>, nullptr}},
    {8, "security level", {codec::ReadNumber<&DoorState::securityLevel>, nullptr}},
    {9, "minutes left", {codec::ReadNumber<&DoorState::timeLeftAtStart>, nullptr}},
    {10, "emulation (0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP)", {ReadEmulation, nullptr}},
    {11, "node number", {codec::ReadNumber<&DoorState::nodeNumber>, nullptr}},
}};

static_assert(LinesInOrder(kDoor32Sys), "DOOR32.SYS rows must be lines 1 to 11 in order");

// Line 2 means a port number or a socket descriptor by line 1's comm type.
// Comm type 1 names COM port n; one outside the port numbers opens nothing,
// and the call then ends as a lost carrier with the port in the error file.
// Comm type 2 names the socket. Any other comm type is a local call, as an
// unusable port name is in the other formats.
void SetLinkFromCommType() {
  const int32_t h = ds.door32Handle;
  switch (ds.door32CommType) {
    case kSerial:
      ds.comPort = h >= 1 && h <= INT16_MAX ? static_cast<int16_t>(h) : int16_t{0};
      ds.comPortName = "COM" + std::to_string(ds.comPort);
      return;
    case kTelnet:
      ds.socketCall = 1;
      ds.socketHandle = h;
      return;
    default:
      ds.comPort = 0;
      ds.localMode = 1;
      ds.connectSpeed = "LOCAL";
      ds.lockedSpeed = "LOCAL";
      return;
  }
}

// Start-up's local defaults for what DOOR32.SYS does not carry. The first
// name is left to start-up, which takes it from the real name; the BBS name
// stays the configuration file's.
void ApplyDefaultsNotCarried() {
  const DateTime now = TheClock().Now();
  ds.timesOn = 1;
  ds.screenDisplay = -1;
  SetLoginTimeToNow();
  char date[16];
  std::snprintf(date, sizeof date, "%02d%02d%02d", now.month % 100, now.day % 100, now.year % 100);
  ds.lastCallDate = date;
}

}  // namespace

void ReadDoor32SysLines(std::span<const std::string> lines) {
  ApplyDefaultsNotCarried();
  ReadTableLines(kDoor32Sys, lines);
  SetLinkFromCommType();
}

void ReadDoor32Sys() {
  TrapScope trap(loc::kDoor32SysReader);
  ds.dropFileType = DropFileType::Door32Sys;
  CheckDropFile(ds.dropFilePath, loc::kDoor32SysReader);
  const std::vector<std::string> lines = ReadDropLines(ds.dropFilePath, kDoor32SysLines);
  ReadDoor32SysLines(lines);
}

}  // namespace door
