// One field of a fixed-length record drop file: where it lies, what it
// means, which readers take it, which writers store it, and how it goes into
// DoorState and comes back out. A record is one table of these that its
// reader and its writer both walk, so a field cannot be read from one offset
// and written to another.
//
// Inside a record text is fixed width and blank-padded; 16- and 32-bit
// integers are little-endian two's complement; a byte field is a character
// whose code is the number. Fields are taken byte by byte, never by casting
// the record to a structure, so the result is the same on any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/door_state.h"
#include "base/drop_file_type.h"

namespace door {

// Which formats of the PCBOARD.SYS family a row serves: type 1 (the
// PCBOARD.SYS drop file) and type 2 (USERS.SYS, which comes with a
// PCBOARD.SYS too).
enum class Formats : uint8_t { None = 0, Type1 = 1, Type2 = 2, Both = 3 };

// Short names for the tables' columns.
inline constexpr Formats kT1 = Formats::Type1;
inline constexpr Formats kT2 = Formats::Type2;
inline constexpr Formats kT12 = Formats::Both;
inline constexpr Formats kTNone = Formats::None;

constexpr bool Serves(Formats set, DropFileType type) {
  const auto bits = static_cast<uint8_t>(set);
  if (type == DropFileType::PcboardSys) return (bits & 1) != 0;
  if (type == DropFileType::UsersSys) return (bits & 2) != 0;
  return false;
}

// Takes the field's bytes into DoorState.
using FieldReader = void (*)(std::span<const uint8_t> field);
// Stores DoorState's value into the field's bytes (a trapped failure when
// the value cannot be stored there).
using FieldWriter = void (*)(std::span<uint8_t> field);

struct FieldCodec {
  FieldReader read;
  FieldWriter write;
};

struct RecordField {
  uint16_t offset;  // from 0
  uint16_t width;   // bytes
  const char* meaning;
  Formats readBy;
  Formats writtenBy;
  FieldCodec codec;
};

// A table is well formed when its rows lie inside the record in order of
// offset without overlapping. (That each row has the codecs its columns
// need is checked by the tests: a comparison of function addresses is not a
// constant expression in every build.)
constexpr bool FieldsInOrder(std::span<const RecordField> table, size_t recordLength) {
  size_t end = 0;
  for (const RecordField& row : table) {
    if (row.width == 0 || row.offset < end) return false;
    end = size_t{row.offset} + row.width;
    if (end > recordLength) return false;
  }
  return true;
}

// Reads the rows that `type` takes. Rows that lie beyond the end of record
// (the long USERS.SYS rows of a short record) are not read.
void ReadRecordFields(std::span<const RecordField> table, std::span<const uint8_t> record,
                      DropFileType type);
// Stores the rows that `type` writes into record, leaving every other byte.
void WriteRecordFields(std::span<const RecordField> table, std::span<uint8_t> record,
                       DropFileType type);

// ---- bytes of a field ----

int16_t GetInt16(std::span<const uint8_t> field);
int32_t GetInt32(std::span<const uint8_t> field);
void PutInt16(std::span<uint8_t> field, int16_t value);
void PutInt32(std::span<uint8_t> field, int32_t value);
// The field's bytes as text, unchanged (NUL bytes included).
std::string FieldText(std::span<const uint8_t> field);
// The field's bytes with every NUL made a blank, then blanks trimmed.
std::string FieldTextNulAsBlank(std::span<const uint8_t> field);
// text cut to the field's width, or padded with blanks to it.
void PutText(std::span<uint8_t> field, std::string_view text);
// A byte field: value must be a character code, 0 to 255; anything else
// cannot be stored and is a trapped failure, ErrorNumber::IllegalFunctionCall.
void PutByte(std::span<uint8_t> field, int32_t value);
// A 16-bit field from a wider value; one that does not fit is a trapped
// failure, ErrorNumber::Overflow.
void PutInt16Checked(std::span<uint8_t> field, int32_t value);

// ---- the common kinds of field ----

namespace rec {

// The field's bytes with blanks trimmed.
std::string Trimmed(std::span<const uint8_t> field);

// Text, stored with blanks trimmed; written blank-padded.
template <auto Member>
void ReadTrimmed(std::span<const uint8_t> field) {
  ds.*Member = Trimmed(field);
}
// Text, the bytes unchanged.
template <auto Member>
void ReadBytes(std::span<const uint8_t> field) {
  ds.*Member = FieldText(field);
}
// Text that may hold NUL bytes (USERS.SYS): NUL made a blank, then trimmed.
template <auto Member>
void ReadNulText(std::span<const uint8_t> field) {
  ds.*Member = FieldTextNulAsBlank(field);
}
template <auto Member>
void WritePadded(std::span<uint8_t> field) {
  PutText(field, ds.*Member);
}

// A 16-bit integer into a 16- or 32-bit field of DoorState.
template <auto Member>
void ReadInt16(std::span<const uint8_t> field) {
  ds.*Member = GetInt16(field);
}
// Written back as 16 bits; a 32-bit value that does not fit is an Overflow.
template <auto Member>
void WriteInt16(std::span<uint8_t> field) {
  PutInt16Checked(field, ds.*Member);
}
// Written back as the low 16 bits of a 32-bit count (uploads, downloads).
template <auto Member>
void WriteLow16(std::span<uint8_t> field) {
  PutInt16(field, static_cast<int16_t>(ds.*Member));
}

template <auto Member>
void ReadInt32(std::span<const uint8_t> field) {
  ds.*Member = GetInt32(field);
}
template <auto Member>
void WriteInt32(std::span<uint8_t> field) {
  PutInt32(field, ds.*Member);
}

// A 32-bit field held as its low 16 bits. The writer stores into the record
// read at start-up, so while the low 16 bits are still what the door holds
// the field keeps all 32 bits the BBS wrote (a count above 32767 survives
// the call); a changed value is written sign-extended.
template <auto Member>
void ReadLow16Of32(std::span<const uint8_t> field) {
  ds.*Member = static_cast<int16_t>(GetInt32(field));
}
template <auto Member>
void WriteLow16Of32(std::span<uint8_t> field) {
  if (static_cast<int16_t>(GetInt32(field)) == ds.*Member) return;
  PutInt32(field, ds.*Member);
}

// A byte field: the character code.
template <auto Member>
void ReadByte(std::span<const uint8_t> field) {
  ds.*Member = static_cast<int16_t>(field[0]);
}
template <auto Member>
void WriteByte(std::span<uint8_t> field) {
  PutByte(field, ds.*Member);
}

// A switch written "-1" (true) or " 0" (false); true exactly when it reads "-1".
template <auto Member>
void ReadMinusOneFlag(std::span<const uint8_t> field) {
  ds.*Member = FieldText(field) == "-1" ? int16_t{-1} : int16_t{0};
}
template <auto Member>
void WriteMinusOneFlag(std::span<uint8_t> field) {
  PutText(field, ds.*Member != 0 ? "-1" : " 0");
}

}  // namespace rec

template <auto Member>
inline constexpr FieldCodec Text{rec::ReadTrimmed<Member>, rec::WritePadded<Member>};
template <auto Member>
inline constexpr FieldCodec Bytes{rec::ReadBytes<Member>, rec::WritePadded<Member>};
template <auto Member>
inline constexpr FieldCodec NulText{rec::ReadNulText<Member>, rec::WritePadded<Member>};
template <auto Member>
inline constexpr FieldCodec Int16{rec::ReadInt16<Member>, rec::WriteInt16<Member>};
template <auto Member>
inline constexpr FieldCodec Count16{rec::ReadInt16<Member>, rec::WriteLow16<Member>};
template <auto Member>
inline constexpr FieldCodec Int32{rec::ReadInt32<Member>, rec::WriteInt32<Member>};
template <auto Member>
inline constexpr FieldCodec Low16Of32{rec::ReadLow16Of32<Member>, rec::WriteLow16Of32<Member>};
template <auto Member>
inline constexpr FieldCodec Byte{rec::ReadByte<Member>, rec::WriteByte<Member>};
template <auto Member>
inline constexpr FieldCodec MinusOneFlag{rec::ReadMinusOneFlag<Member>,
                                         rec::WriteMinusOneFlag<Member>};

}  // namespace door
