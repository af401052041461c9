// DOOR.SYS, line by line: the one table that the reader (getsys) and the
// writer (putsys) both walk.
#pragma once

#include <array>
#include <string>

#include "getsys/line_fields.h"

namespace door {

inline constexpr size_t kDoorSysLines = 52;

// The lines whose reading or writing is more than a plain field.
namespace doorsys {

// Line 2: the speed is kept for writing back and is the connect speed
// unless line 1 turns the call local (the reader derives the port after
// the table, so that override wins).
void ReadSpeed(const std::string& line);
// Line 17: mm/dd/yy becomes mm-dd-yy (characters 1-2, 4-5 and the last two,
// so mm/dd/yyyy gives mm-dd-yy too). A line shorter than 8 characters holds
// no such date and is kept as it is.
void ReadLastCallDate(const std::string& line);
// Line 19: minutes left when the door started; written back as the minutes
// left now.
void ReadTimeLeft(const std::string& line);
std::string WriteTimeLeft();
// Line 20: kept upper-cased; "GR" and "RIP" mean colour.
void ReadGraphicsMode(const std::string& line);
// Line 24: written without leading blanks.
std::string WriteConference();
// Line 44: the time of this call, and its minute of the day.
void ReadLoginTime(const std::string& line);

// After the lines: line 1 decides whether the call is local (a local call's
// speed is "LOCAL" whatever line 2 said; line 2 itself is still written
// back), and a file without line 44 was called now.
void AfterLines();

}  // namespace doorsys

inline constexpr std::array<DropLine, kDoorSysLines> kDoorSys{{
    {1, "port name (COM1:)", Text<&DoorState::comPortName>},
    {2, "connect speed", {doorsys::ReadSpeed, codec::WriteText<&DoorState::doorSysSpeed>}},
    {3, "data bits", Number<&DoorState::dataBits>},
    {4, "node number", Number<&DoorState::nodeNumber>},
    {5, "locked port speed", Text<&DoorState::lockedSpeed>},
    {6, "screen display Y/N", FlagYN<&DoorState::screenDisplay>},
    {7, "printer Y/N", FlagYN<&DoorState::printerOn>},
    {8, "page bell Y/N", FlagYN<&DoorState::pageBell>},
    {9, "caller alarm Y/N", FlagYN<&DoorState::callerAlarm>},
    {10, "caller's full name", Text<&DoorState::userName>},
    {11, "calling from", Text<&DoorState::city>},
    {12, "home phone", Text<&DoorState::homePhone>},
    {13, "data phone", Text<&DoorState::dataPhone>},
    {14, "password", Text<&DoorState::password>},
    {15, "security level", Number<&DoorState::securityLevel>},
    {16, "times on", Number<&DoorState::timesOn>},
    {17, "last call date", {doorsys::ReadLastCallDate, codec::WriteText<&DoorState::lastCallDate>}},
    {18, "seconds remaining (never updated)", Text<&DoorState::secondsLeftText>},
    {19, "minutes remaining", {doorsys::ReadTimeLeft, doorsys::WriteTimeLeft}},
    {20, "graphics mode (GR, NG, RIP)",
     {doorsys::ReadGraphicsMode, codec::WriteText<&DoorState::graphicsMode>}},
    {21, "screen length", Number<&DoorState::screenLength>},
    {22, "expert mode", Text<&DoorState::expertMode>},
    {23, "conferences registered in", Text<&DoorState::conferencesJoined>},
    {24, "conference exited from", {codec::ReadText<&DoorState::conference>, doorsys::WriteConference}},
    {25, "expiration date", Text<&DoorState::expirationDate>},
    {26, "users-file record number", Number<&DoorState::userRecord>},
    {27, "default protocol", Text<&DoorState::protocol>},
    {28, "total uploads", Number<&DoorState::uploads>},
    {29, "total downloads", Number<&DoorState::downloads>},
    {30, "daily download K total", Number<&DoorState::dailyDownloadK>},
    {31, "maximum daily download K", Number<&DoorState::maxDailyDownloadK>},
    {32, "birth date", Text<&DoorState::birthDate>},
    {33, "main directory path", Text<&DoorState::mainDirPath>},
    {34, "general directory path", Text<&DoorState::genDirPath>},
    {35, "sysop name", Text<&DoorState::doorSysSysopName>},
    {36, "alias", Text<&DoorState::alias>},
    {37, "event time", Text<&DoorState::eventTime>},
    {38, "error-correcting link Y/N", FlagYN<&DoorState::errorCorrected>},
    {39, "ANSI in non-graphics mode Y/N", Text<&DoorState::ansiNgText>},
    {40, "record locking Y/N", Text<&DoorState::recordLockingText>},
    {41, "default colour", Number<&DoorState::defaultColor>},
    {42, "time credits in minutes", Number<&DoorState::timeCredits>},
    {43, "last new-files scan date", Text<&DoorState::lastScanDate>},
    {44, "time of this call hh:mm", {doorsys::ReadLoginTime, codec::WriteText<&DoorState::loginTime>}},
    {45, "time of last call", Text<&DoorState::lastCallTime>},
    {46, "maximum daily files", Number<&DoorState::maxDailyFiles>},
    {47, "files downloaded today", Number<&DoorState::filesToday>},
    {48, "total K uploaded", Number<&DoorState::uploadKTotal>},
    {49, "total K downloaded", Number<&DoorState::downloadKTotal>},
    {50, "comment", Text<&DoorState::comment>},
    {51, "doors opened", Number<&DoorState::doorsOpened>},
    {52, "messages left", Number<&DoorState::messagesLeft>},
}};

static_assert(LinesInOrder(kDoorSys), "DOOR.SYS rows must be lines 1 to 52 in order");

}  // namespace door
