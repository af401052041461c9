// TRIBBS.SYS, line by line: the one table that the reader (getsys) and the
// writer (putsys) both walk.
//
// Unlike the other line files its lines are taken exactly as read, blanks
// and all, except where a row says otherwise: its registry row keeps them.
#pragma once

#include <array>
#include <string>

#include "getsys/line_fields.h"
#include "support/text.h"

namespace door {

inline constexpr size_t kTribbsSysLines = 18;

// The lines whose reading or writing is more than a plain field.
namespace tribbs {

// Line 2: the full name as read (trailing blanks and all); the first name is
// the text before its first blank, when it has one.
void ReadUserName(const std::string& line);
// Line 5: the only text line stored without its outer blanks.
void ReadExpertMode(const std::string& line);
// Lines 6 and 16: true when the line without its outer blanks is "Y".
template <auto Member>
void ReadFlagYNTrimmed(const std::string& line) {
  codec::ReadFlagYN<Member>(BlanksTrimmed(line));
}
// Line 7: minutes left when the door started; written back as the minutes
// left now.
void ReadTimeLeft(const std::string& line);
std::string WriteTimeLeft();
// Line 13: "0" is a local call, held as "LOCAL" and written back as "0".
void ReadConnectSpeed(const std::string& line);
std::string WriteConnectSpeed();
// Line 14: "0" takes the connect speed as line 13 left it (so "LOCAL" for a
// local call); a "LOCAL" locked speed is written back as "0".
void ReadLockedSpeed(const std::string& line);
std::string WriteLockedSpeed();
// Line 18: the sysop's name replaces the configuration file's; a name of two
// words or more also replaces the first and last name (split at the first
// blank).
void ReadSysopName(const std::string& line);

// After the lines, what the file does not say: the caller is shown locally,
// logged on now, and has no earlier call on record.
void AfterLines();

}  // namespace tribbs

inline constexpr std::array<DropLine, kTribbsSysLines> kTribbsSys{{
    {1, "users-file record number", Number<&DoorState::userRecord>},
    {2, "caller's full name", {tribbs::ReadUserName, codec::WriteText<&DoorState::userName>}},
    {3, "password", Text<&DoorState::password>},
    {4, "security level", Number<&DoorState::securityLevel>},
    {5, "expert mode", {tribbs::ReadExpertMode, codec::WriteText<&DoorState::expertMode>}},
    {6, "ANSI Y/N",
     {tribbs::ReadFlagYNTrimmed<&DoorState::ansiDetected>,
      codec::WriteFlagYN<&DoorState::ansiDetected>}},
    {7, "minutes remaining", {tribbs::ReadTimeLeft, tribbs::WriteTimeLeft}},
    {8, "home phone", Text<&DoorState::homePhone>},
    {9, "calling from", Text<&DoorState::city>},
    {10, "birth date", Text<&DoorState::birthDate>},
    {11, "node number", Number<&DoorState::nodeNumber>},
    {12, "COM port number", Number<&DoorState::comPort>},
    {13, "connect speed (0 for a local call)",
     {tribbs::ReadConnectSpeed, tribbs::WriteConnectSpeed}},
    {14, "locked port speed (0 for the connect speed)",
     {tribbs::ReadLockedSpeed, tribbs::WriteLockedSpeed}},
    {15, "carried for the BBS", Text<&DoorState::tribbsLine15>},
    {16, "error-correcting link Y/N",
     {tribbs::ReadFlagYNTrimmed<&DoorState::errorCorrected>,
      codec::WriteFlagYN<&DoorState::errorCorrected>}},
    {17, "BBS name", Text<&DoorState::dropBbsName>},
    {18, "sysop's name", {tribbs::ReadSysopName, codec::WriteText<&DoorState::sysopName>}},
}};

static_assert(LinesInOrder(kTribbsSys), "TRIBBS.SYS rows must be lines 1 to 18 in order");

}  // namespace door
