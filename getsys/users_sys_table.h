// USERS.SYS, byte by byte: the one table that the type-2 reader and writer
// walk. The record is 258 bytes; from version 1500 on it is 285 bytes and
// ends with the alias. Its text fields may hold NUL bytes, which are read
// as blanks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "getsys/record_fields.h"

namespace door {

inline constexpr size_t kUsersSysShortLength = 258;
inline constexpr size_t kUsersSysLongLength = 285;
// The first version whose record is the long one.
inline constexpr int16_t kUsersSysLongVersion = 1500;

namespace userssys {

// Offset 39: always written as the character with code 1.
void WriteFlagByte(std::span<uint8_t> field);
// Offset 132: today's day number, but only when the caller is logged off.
void WriteDateLastOn(std::span<uint8_t> field);
// Offset 134: the time of day now, hh:mm and a blank.
void WriteTimeLastOn(std::span<uint8_t> field);
// Offset 140: code 1 is an expert.
void ReadExpertMode(std::span<const uint8_t> field);
// Offset 220: minutes used earlier today, with the sysop's adjustment and,
// at a log-off, this call's minutes added.
void WriteTimeUsedToday(std::span<uint8_t> field);
// Offset 222: the day number of expirationDate.
void WriteExpiryDay(std::span<uint8_t> field);
// Offsets 258 and 259 to 284: the alias switch and the alias. A switch
// "0" means no alias: alias is then empty, and the bytes there are left as
// they are rather than blanked, so a stored alias survives being off.
void ReadAlias(std::span<const uint8_t> field);
void WriteAlias(std::span<uint8_t> field);

}  // namespace userssys

inline constexpr std::array<RecordField, 27> kUsersSys{{
    {0, 2, "version", kT2, kTNone, Int16<&DoorState::usersSysVersion>},
    {39, 1, "flag byte", kTNone, kT2, {nullptr, userssys::WriteFlagByte}},
    {40, 26, "user name", kT2, kTNone, NulText<&DoorState::userName>},
    {66, 25, "city", kT2, kTNone, NulText<&DoorState::city>},
    {91, 13, "password", kT2, kTNone, NulText<&DoorState::password>},
    {104, 14, "business/data phone", kT2, kTNone, NulText<&DoorState::dataPhone>},
    {118, 14, "home phone", kT2, kTNone, NulText<&DoorState::homePhone>},
    {132, 2, "date last on (day number)", kTNone, kT2, {nullptr, userssys::WriteDateLastOn}},
    {134, 6, "time last on", kTNone, kT2, {nullptr, userssys::WriteTimeLastOn}},
    {140, 1, "expert mode (byte, 1 = yes)", kT2, kTNone, {userssys::ReadExpertMode, nullptr}},
    {141, 1, "default protocol", kT2, kT2, NulText<&DoorState::protocol>},
    {145, 2, "security level", kT2, kT2, Int16<&DoorState::securityLevel>},
    {147, 2, "times on", kT2, kTNone, Int16<&DoorState::timesOn>},
    {149, 1, "page length (byte)", kT2, kT2, Byte<&DoorState::screenLength>},
    {150, 2, "uploads", kT2, kT2, Count16<&DoorState::uploads>},
    {152, 2, "downloads", kT2, kT2, Count16<&DoorState::downloads>},
    {154, 4, "daily download bytes", kT2, kT2, Int32<&DoorState::dailyDownloadBytes>},
    {158, 31, "comment", kT2, kTNone, NulText<&DoorState::comment>},
    {220, 2, "minutes used earlier today", kT2, kT2,
     {rec::ReadInt16<&DoorState::timeUsedToday>, userssys::WriteTimeUsedToday}},
    {222, 2, "registration expiry (day number)", kTNone, kT2, {nullptr, userssys::WriteExpiryDay}},
    {226, 2, "(16-bit)", kT2, kT2, Int16<&DoorState::userInfoLine10>},
    {228, 4, "(32-bit)", kT2, kT2, Int32<&DoorState::usersSysLong228>},
    {232, 4, "(32-bit)", kT2, kT2, Int32<&DoorState::usersSysLong232>},
    {236, 1, "(byte)", kT2, kT2, Byte<&DoorState::usersSysByte236>},
    {250, 4, "(32-bit, low 16 bits kept)", kT2, kT2, Low16Of32<&DoorState::usersSysWord250>},
    {254, 4, "messages left (32-bit, low 16 bits kept)", kT2, kT2,
     Low16Of32<&DoorState::messagesLeft>},
    {258, 27, "alias switch and alias (long record only)", kT2, kT2,
     {userssys::ReadAlias, userssys::WriteAlias}},
}};

static_assert(FieldsInOrder(kUsersSys, kUsersSysLongLength),
              "USERS.SYS rows must lie in the record in order");
static_assert(kUsersSys.back().offset == kUsersSysShortLength,
              "only the alias lies beyond the short record");

}  // namespace door
