// USERINFO.DAT, line by line: the one table that the reader (getsys) and the
// writer (putsys) both walk.
//
// The BBS always writes a DOOR.SYS beside it; start-up reads that first, and
// the lines here then replace the fields they carry. Only USERINFO.DAT is
// written back.
#pragma once

#include <array>
#include <string>

#include "getsys/line_fields.h"

namespace door {

inline constexpr size_t kUserinfoDatLines = 19;

// The lines whose reading or writing is more than a plain field.
namespace userinfo {

// Line 2: the connect speed, "LOCAL" for a local call. It is the file's own
// speed, so whatever DOOR.SYS said of its port and speed is no longer the
// speed a call on standard input and output shows.
void ReadConnectSpeed(const std::string& line);
// Line 6: the logon time is kept as the BBS wrote it; its first five
// characters, without blanks, are the time of this call (hh:mm).
void ReadLogonTime(const std::string& line);
// Line 8: minutes left when the door started; written back as the minutes
// left now.
void ReadTimeLeft(const std::string& line);
std::string WriteTimeLeft();
// Line 16: "Y" tells the BBS that the caller chose to log off; otherwise the
// line goes back as the BBS wrote it.
std::string WriteLogOffFlag();
// Line 19: written without outer blanks.
std::string WriteLastScanDate();

}  // namespace userinfo

inline constexpr std::array<DropLine, kUserinfoDatLines> kUserinfoDat{{
    {1, "caller's full name", Text<&DoorState::userName>},
    {2, "connect speed (LOCAL for a local call)",
     {userinfo::ReadConnectSpeed, codec::WriteText<&DoorState::connectSpeed>}},
    {3, "carried for the BBS", Text<&DoorState::callInfoLine27>},
    {4, "ANSI in non-graphics mode", Text<&DoorState::ansiNgText>},
    {5, "error-correcting link Y/N", FlagYN<&DoorState::errorCorrected>},
    {6, "logon time", {userinfo::ReadLogonTime, codec::WriteText<&DoorState::logonTimeText>}},
    {7, "carried for the BBS", Text<&DoorState::callInfoLine10>},
    {8, "minutes remaining", {userinfo::ReadTimeLeft, userinfo::WriteTimeLeft}},
    {9, "carried for the BBS", Text<&DoorState::userInfoLine9>},
    {10, "carried for the BBS (number)", Number<&DoorState::userInfoLine10>},
    {11, "carried for the BBS (number)", Number<&DoorState::userInfoLine11>},
    {12, "carried for the BBS", Text<&DoorState::userInfoLine12>},
    {13, "carried for the BBS (number)", Number<&DoorState::userInfoLine13>},
    {14, "carried for the BBS", Text<&DoorState::callInfoLine36>},
    {15, "alias", Text<&DoorState::alias>},
    {16, "log-off mark",
     {codec::ReadText<&DoorState::userInfoLogOffFlag>, userinfo::WriteLogOffFlag}},
    {17, "carried for the BBS (32-bit number)", Number<&DoorState::userInfoLine17>},
    {18, "carried for the BBS (32-bit number)", Number<&DoorState::userInfoLine18>},
    {19, "last new-files scan date",
     {codec::ReadText<&DoorState::lastScanDate>, userinfo::WriteLastScanDate}},
}};

static_assert(LinesInOrder(kUserinfoDat), "USERINFO.DAT rows must be lines 1 to 19 in order");

}  // namespace door
