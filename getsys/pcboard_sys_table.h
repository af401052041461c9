// PCBOARD.SYS, byte by byte: the one table that both readers (types 1 and
// 2) and both writers walk. The writers store their fields into the record
// read at start-up and keep every other byte as the BBS wrote it.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "getsys/record_fields.h"

namespace door {

inline constexpr size_t kPcboardSysLength = 128;

// The fields whose reading or writing is more than a plain kind.
namespace pcbsys {

// Offset 11: "Y" is a colour caller; anything else is not. Written back as
// the first character of graphicsMode.
void ReadGraphics(std::span<const uint8_t> field);
void WriteGraphics(std::span<uint8_t> field);
// Offset 18: the connect speed, blanks trimmed and upper-cased, so the BBS's
// "Local" makes the call a local one.
void ReadConnectSpeed(std::span<const uint8_t> field);
// Offset 63: the file holds K, the record bytes.
void ReadDownloadAllowance(std::span<const uint8_t> field);
void WriteDownloadAllowance(std::span<uint8_t> field);
// Offset 80: written without its outer blanks, padded to 4 again.
void WriteLanguage(std::span<uint8_t> field);
// Offset 109: the minutes left when the door started; written back as the
// minutes left now.
void ReadTimeLeft(std::span<const uint8_t> field);
void WriteTimeLeft(std::span<uint8_t> field);
// Offset 125: the port as a digit character.
void ReadPort(std::span<const uint8_t> field);

}  // namespace pcbsys

inline constexpr std::array<RecordField, 24> kPcboardSys{{
    {0, 2, "display switch -1/ 0", kT12, kT12, MinusOneFlag<&DoorState::screenDisplay>},
    {2, 2, "printer switch", kT12, kT12, MinusOneFlag<&DoorState::printerOn>},
    {4, 2, "page-bell switch", kT12, kT12, MinusOneFlag<&DoorState::pageBell>},
    {6, 2, "caller-alarm switch", kT12, kT12, MinusOneFlag<&DoorState::callerAlarm>},
    {8, 1, "sysop's next-action mark (blank, N, X)", kT12, kT12, Text<&DoorState::sysopNextFlag>},
    {9, 2, "error-correcting link -1/ 0", kT12, kTNone, MinusOneFlag<&DoorState::errorCorrected>},
    {11, 1, "graphics Y or other", kT12, kT12, {pcbsys::ReadGraphics, pcbsys::WriteGraphics}},
    {12, 1, "node-chat mark", kT12, kT12, Bytes<&DoorState::nodeChatFlag>},
    {13, 5, "port (DTE) speed", kT12, kTNone, Text<&DoorState::lockedSpeed>},
    {18, 5, "connect speed (Local)", kT12, kTNone, {pcbsys::ReadConnectSpeed, nullptr}},
    {23, 2, "users-file record number", kT12, kTNone, Int16<&DoorState::userRecord>},
    {25, 15, "first name", kT12, kTNone, Text<&DoorState::firstName>},
    {40, 12, "password", kT1, kTNone, Text<&DoorState::password>},
    {52, 2, "login minute of the day", kT12, kTNone, Int16<&DoorState::loginMinute>},
    {54, 2, "minutes used", kT1, kT12, Int16<&DoorState::minutesUsed>},
    {56, 5, "login time hh:mm", kT12, kTNone, Text<&DoorState::loginTime>},
    {61, 2, "daily minutes allowed", kT12, kTNone, Int16<&DoorState::timeAllowed>},
    {63, 2, "download allowance in K", kT12, kT12,
     {pcbsys::ReadDownloadAllowance, pcbsys::WriteDownloadAllowance}},
    {65, 1, "conference", kT12, kTNone, Text<&DoorState::conference>},
    {80, 4, "language extension", kT1, kT1,
     {rec::ReadBytes<&DoorState::languageExt>, pcbsys::WriteLanguage}},
    {84, 25, "full name", kT1, kTNone, Text<&DoorState::userName>},
    {109, 2, "minutes remaining", kT12, kT12, {pcbsys::ReadTimeLeft, pcbsys::WriteTimeLeft}},
    {111, 1, "node number (byte)", kT12, kTNone, Byte<&DoorState::nodeNumber>},
    {125, 1, "port number as a digit", kT12, kTNone, {pcbsys::ReadPort, nullptr}},
}};

static_assert(FieldsInOrder(kPcboardSys, kPcboardSysLength),
              "PCBOARD.SYS rows must lie in the record in order");

// What the BBS finds after a log-off: the four switches and the mark from
// the table's first rows on a record of blanks, no caller data.
inline constexpr std::span<const RecordField> kPcboardSysLogOffFields =
    std::span(kPcboardSys).first(5);
static_assert(kPcboardSysLogOffFields.back().offset == 8 &&
                  kPcboardSysLogOffFields.back().width == 1,
              "the log-off record keeps offsets 0 to 8");

}  // namespace door
