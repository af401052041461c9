// CALLINFO.BBS, line by line: the one table that the reader (getsys) and
// the writer (putsys) both walk.
#pragma once

#include <array>
#include <string>

#include "getsys/line_fields.h"

namespace door {

inline constexpr size_t kCallinfoBbsLines = 36;

// The lines whose reading or writing is more than a plain field.
namespace callinfo {

// Line 2: a one-digit speed code, "3" for 9600 and "5" for a local call;
// a code the table does not know is the speed itself, both ways.
void ReadSpeedCode(const std::string& line);
std::string WriteSpeedCode();
// Line 5: minutes left when the door started; written back as the minutes
// left now.
void ReadTimeLeft(const std::string& line);
std::string WriteTimeLeft();
// Line 6: "COLOR", exactly, means colour.
void ReadGraphicsMode(const std::string& line);
// Line 11: the logon time, kept whole; its first five characters are the
// time of this call.
void ReadLogonTime(const std::string& line);
// Line 18: mm/dd/yy, kept as written; the last call date is its first eight
// characters with hyphens.
void ReadDate(const std::string& line);
// Line 28: "LOCAL" in any case makes the call local.
void ReadLine28(const std::string& line);
// Line 29: the port name; a port that is not 1 to 15 makes the call local.
void ReadPortName(const std::string& line);
// Line 33: the modem; "MNP" anywhere in it means an error-correcting link.
void ReadModemType(const std::string& line);
// Line 35: the node; 0 or less is node 1.
void ReadNode(const std::string& line);

// Before the lines: node 1 unless line 35 names one. After them: the caller
// is shown on the local screen.
void BeforeLines();
void AfterLines();

}  // namespace callinfo

// Lines 28 and 29 come after line 2 in the walk, so either of them turns the
// call local whatever the speed code said. Lines 31 to 36 are left out by
// some BBSes: an empty one keeps what the door had, and all 36 lines are
// written back whatever the file held.
inline constexpr std::array<DropLine, kCallinfoBbsLines> kCallinfoBbs{{
    {1, "caller's full name", Text<&DoorState::userName>},
    {2, "speed code (0 2400, 1 300, 2 1200, 3 9600, 4 19200, 5 local)",
     {callinfo::ReadSpeedCode, callinfo::WriteSpeedCode}},
    {3, "calling from", Text<&DoorState::city>},
    {4, "security level", Number<&DoorState::securityLevel>},
    {5, "minutes remaining", {callinfo::ReadTimeLeft, callinfo::WriteTimeLeft}},
    {6, "graphics (COLOR, MONO)",
     {callinfo::ReadGraphicsMode, codec::WriteText<&DoorState::graphicsMode>}},
    {7, "password", Text<&DoorState::password>},
    {8, "users-file record number", Number<&DoorState::userRecord>},
    {9, "minutes used", Number<&DoorState::minutesUsed>},
    {10, "(carried)", Text<&DoorState::callInfoLine10>},
    {11, "logon time", {callinfo::ReadLogonTime, codec::WriteText<&DoorState::logonTimeText>}},
    {12, "conferences joined", Text<&DoorState::conferencesJoined>},
    {13, "files downloaded today", Number<&DoorState::filesToday>},
    {14, "maximum daily download K", Number<&DoorState::maxDailyDownloadK>},
    {15, "daily download K total", Number<&DoorState::dailyDownloadK>},
    {16, "(carried number)", Number<&DoorState::callInfoLine16>},
    {17, "home phone", Text<&DoorState::homePhone>},
    {18, "date mm/dd/yy", {callinfo::ReadDate, codec::WriteText<&DoorState::callInfoDateText>}},
    {19, "expert mode", Text<&DoorState::expertMode>},
    {20, "default protocol", Text<&DoorState::protocol>},
    {21, "last new-files scan date", Text<&DoorState::lastScanDate>},
    {22, "times on", Number<&DoorState::timesOn>},
    {23, "screen length", Number<&DoorState::screenLength>},
    {24, "(carried)", Text<&DoorState::callInfoLine24>},
    {25, "total uploads", Number<&DoorState::uploads>},
    {26, "total downloads", Number<&DoorState::downloads>},
    {27, "(carried)", Text<&DoorState::callInfoLine27>},
    {28, "LOCAL for a local call",
     {callinfo::ReadLine28, codec::WriteText<&DoorState::callInfoLine28>}},
    {29, "port name (COM1)",
     {callinfo::ReadPortName, codec::WriteText<&DoorState::comPortName>}},
    {30, "birth date", Text<&DoorState::birthDate>},
    {31, "locked port speed", OptionalText<&DoorState::lockedSpeed>},
    {32, "(carried)", OptionalText<&DoorState::callInfoLine32>},
    {33, "modem type",
     {codec::ReadUnlessEmpty<callinfo::ReadModemType>, codec::WriteText<&DoorState::modemType>}},
    {34, "(carried)", OptionalText<&DoorState::callInfoLine34>},
    {35, "node number",
     {codec::ReadUnlessEmpty<callinfo::ReadNode>, codec::WriteNumber<&DoorState::nodeNumber>}},
    {36, "(carried)", OptionalText<&DoorState::callInfoLine36>},
}};

static_assert(LinesInOrder(kCallinfoBbs), "CALLINFO.BBS rows must be lines 1 to 36 in order");

}  // namespace door
