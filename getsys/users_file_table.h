// The BBS users file, one 400-byte record per caller, byte by byte: the one
// table that both readers and both writers walk. The record of the caller
// (number userRecord) is read at start-up and rewritten in place at the end
// with only these fields stored; every other byte stays as the BBS wrote it.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "getsys/record_fields.h"

namespace door {

inline constexpr size_t kUsersFileLength = 400;

namespace usersfile {

// Offset 87: yymmdd in the file, mm-dd-yy in the door, and back. A field
// that holds no six-character date (blank, say) is kept as it is, so the
// write-back never turns a blank date into "----".
void ReadLastCallDate(std::span<const uint8_t> field);
void WriteLastCallDate(std::span<uint8_t> field);

}  // namespace usersfile

inline constexpr std::array<RecordField, 15> kUsersFile{{
    {25, 24, "city", kT1, kT12, Text<&DoorState::city>},
    {61, 13, "business/data phone", kT1, kT12, Text<&DoorState::dataPhone>},
    {74, 13, "home phone", kT1, kT12, Text<&DoorState::homePhone>},
    {87, 6, "last date on yymmdd", kT12, kT12,
     {usersfile::ReadLastCallDate, usersfile::WriteLastCallDate}},
    {98, 1, "expert mode Y/N", kT1, kT12, Text<&DoorState::expertMode>},
    {99, 1, "default protocol", kT1, kT12, Text<&DoorState::protocol>},
    {101, 6, "last directory-scan date", kT12, kT12, Text<&DoorState::lastScanDate>},
    {107, 1, "security level (byte)", kT1, kT12, Byte<&DoorState::securityLevel>},
    {108, 2, "times on", kT1, kT12, Int16<&DoorState::timesOn>},
    {110, 1, "page length (byte)", kT1, kT12, Byte<&DoorState::screenLength>},
    {111, 2, "uploads", kT1, kT12, Count16<&DoorState::uploads>},
    {113, 2, "downloads", kT1, kT12, Count16<&DoorState::downloads>},
    {123, 30, "comment", kT1, kT12, Bytes<&DoorState::comment>},
    {183, 2, "minutes used earlier today", kT1, kTNone, Int16<&DoorState::timeUsedToday>},
    {185, 6, "registration expiry yymmdd", kT12, kT12, Text<&DoorState::expirationDate>},
}};

static_assert(FieldsInOrder(kUsersFile, kUsersFileLength),
              "users-file rows must lie in the record in order");

}  // namespace door
