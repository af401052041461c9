// DOOR32.SYS, line by line: the drop file of boards that hand a door a
// telnet socket (or a serial port, or nothing for a local call). Eleven
// lines; the BBS never reads it back, so the door never writes it and no
// row has a writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "getsys/line_fields.h"

namespace door {

inline constexpr size_t kDoor32SysLines = 11;

// The lines whose reading is more than a plain field.
namespace door32 {

// Line 3: a number of bits per second; kept as the number's text, so a
// damaged line can never read as "LOCAL" and turn a remote call local.
void ReadBaudRate(const std::string& line);
// Line 10: ANSI, AVATAR and RIP terminals all show colour and ANSI.
void ReadEmulation(const std::string& line);

// Before the lines, start-up's local defaults for what the file does not
// carry. The first name is left to start-up, which takes it from the real
// name; the BBS name stays the configuration file's.
void BeforeLines();
// After the lines: line 2 means a port number or a socket descriptor by
// line 1's comm type. Comm type 1 names COM port n; one outside the port
// numbers opens nothing, and the call then ends as a lost carrier with the
// port in the error file. Comm type 2 names the socket. Any other comm type
// is a local call, as an unusable port name is in the other formats.
void AfterLines();

}  // namespace door32

inline constexpr std::array<DropLine, kDoor32SysLines> kDoor32Sys{{
    {1, "comm type (0 local, 1 serial, 2 telnet)", {codec::ReadNumber<&DoorState::door32CommType>, nullptr}},
    {2, "comm port number or socket descriptor", {codec::ReadNumber<&DoorState::door32Handle>, nullptr}},
    {3, "baud rate", {door32::ReadBaudRate, nullptr}},
    {4, "BBS software name and version", {codec::ReadText<&DoorState::door32Software>, nullptr}},
    {5, "user record number", {codec::ReadNumber<&DoorState::userRecord>, nullptr}},
    {6, "caller's real name", {codec::ReadText<&DoorState::userName>, nullptr}},
    {7, "caller's handle", {codec::ReadText<&DoorState::alias>, nullptr}},
    {8, "security level", {codec::ReadNumber<&DoorState::securityLevel>, nullptr}},
    {9, "minutes left", {codec::ReadNumber<&DoorState::timeLeftAtStart>, nullptr}},
    {10, "emulation (0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP)", {door32::ReadEmulation, nullptr}},
    {11, "node number", {codec::ReadNumber<&DoorState::nodeNumber>, nullptr}},
}};

static_assert(LinesInOrder(kDoor32Sys), "DOOR32.SYS rows must be lines 1 to 11 in order");

}  // namespace door
