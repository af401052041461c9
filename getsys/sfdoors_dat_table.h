// SFDOORS.DAT, line by line: the one table that the reader (getsys) and the
// writer (putsys) both walk. Its switches are "TRUE" and "FALSE".
#pragma once

#include <array>
#include <string>

#include "getsys/line_fields.h"

namespace door {

inline constexpr size_t kSfdoorsDatLines = 33;

// The lines whose reading or writing is more than a plain field.
namespace sfdoors {

// Line 5: the connect speed; 0, no number or no line at all is a local
// call, written back as "0".
void ReadSpeed(const std::string& line);
std::string WriteSpeed();
// Line 7: minutes left when the door started; written back as the minutes
// left now.
void ReadTimeLeft(const std::string& line);
std::string WriteTimeLeft();
// Line 10: kept as written; "TRUE" in any case means ANSI and colour.
void ReadAnsi(const std::string& line);
// Line 15: seconds after midnight of the login; shown as the login time
// h:m without leading zeros (37800 is 10:30, 36060 is 10:1).
void ReadLoginSeconds(const std::string& line);
// Line 21: "TRUE" in any case means an error-correcting link; written back
// "TRUE" or "FALSE".
void ReadErrorCorrected(const std::string& line);
std::string WriteErrorCorrected();

// Before the lines, what the file does not carry: the caller is shown on the
// local screen, the call counts from now and its last call is today.
void BeforeLines();

}  // namespace sfdoors

inline constexpr std::array<DropLine, kSfdoorsDatLines> kSfdoorsDat{{
    {1, "users-file record number", Number<&DoorState::userRecord>},
    {2, "caller's full name", Text<&DoorState::userName>},
    {3, "password", Text<&DoorState::password>},
    {4, "caller's first name", Text<&DoorState::firstName>},
    {5, "connect speed (0 local)", {sfdoors::ReadSpeed, sfdoors::WriteSpeed}},
    {6, "COM port number", Number<&DoorState::comPort>},
    {7, "minutes remaining", {sfdoors::ReadTimeLeft, sfdoors::WriteTimeLeft}},
    {8, "(carried number)", Number<&DoorState::sfLine8>},
    {9, "(carried)", Text<&DoorState::sfLine9>},
    {10, "ANSI TRUE/FALSE", {sfdoors::ReadAnsi, codec::WriteText<&DoorState::sfAnsiText>}},
    {11, "security level", Number<&DoorState::securityLevel>},
    {12, "total uploads", Number<&DoorState::uploads>},
    {13, "total downloads", Number<&DoorState::downloads>},
    {14, "minutes allowed today", Number<&DoorState::timeAllowed>},
    {15, "login time, seconds after midnight",
     {sfdoors::ReadLoginSeconds, codec::WriteNumber<&DoorState::sfLoginSeconds>}},
    {16, "(carried number)", Number<&DoorState::sfLine16>},
    {17, "(carried)", Text<&DoorState::sfLine17>},
    {18, "(carried)", Text<&DoorState::sfLine18>},
    {19, "(carried)", Text<&DoorState::sfLine19>},
    {20, "(carried)", Text<&DoorState::sfLine20>},
    {21, "error-correcting link TRUE/FALSE",
     {sfdoors::ReadErrorCorrected, sfdoors::WriteErrorCorrected}},
    {22, "(carried)", Text<&DoorState::sfLine22>},
    {23, "(carried)", Text<&DoorState::sfLine23>},
    {24, "node number", Number<&DoorState::nodeNumber>},
    {25, "(carried number)", Number<&DoorState::sfLine25>},
    {26, "files downloaded today", Number<&DoorState::filesToday>},
    {27, "maximum daily download K", Number<&DoorState::maxDailyDownloadK>},
    {28, "daily download K total", Number<&DoorState::dailyDownloadK>},
    {29, "total K uploaded", Number<&DoorState::uploadKTotal>},
    {30, "total K downloaded", Number<&DoorState::downloadKTotal>},
    {31, "home phone", Text<&DoorState::homePhone>},
    {32, "calling from", Text<&DoorState::city>},
    {33, "optional last line", OptionalText<&DoorState::optionalLastLine>},
}};

static_assert(LinesInOrder(kSfdoorsDat), "SFDOORS.DAT rows must be lines 1 to 33 in order");

}  // namespace door
