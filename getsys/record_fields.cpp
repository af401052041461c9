/*
 * Walks a record's field table and converts between its bytes and typed values. The two walkers
 * pick the rows that serve the drop file type and hand each codec a view into the record, so
 * writers change the caller's buffer in place. The Get and Put helpers below do the byte work for
 * those codecs and do not check the field's width themselves, so a row's width must suit its
 * codec.
 */
#include "getsys/record_fields.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "support/failure.h"
#include "support/text.h"

namespace door {

void ReadRecordFields(std::span<const RecordField> table, std::span<const uint8_t> record,
                      DropFileType type) {
  for (const RecordField& row : table) {
    if (!Serves(row.readBy, type) || size_t{row.offset} + row.width > record.size()) continue;
    row.codec.read(record.subspan(row.offset, row.width));
  }
}

void WriteRecordFields(std::span<const RecordField> table, std::span<uint8_t> record,
                       DropFileType type) {
  for (const RecordField& row : table) {
    // This test also guards the call below: a row that no format writes may have a null writer, as
    // the connect speed's does. Adding a format to such a row needs a writer too.
    if (!Serves(row.writtenBy, type) || size_t{row.offset} + row.width > record.size()) continue;
    row.codec.write(record.subspan(row.offset, row.width));
  }
}

int16_t GetInt16(std::span<const uint8_t> field) {
  // The low byte comes first: 2C 01 is 0x012C, 300. Going through uint16_t keeps the bit pattern,
  // so FF FF becomes -1.
  const auto bits = static_cast<uint16_t>(field[0] | field[1] << 8);
  return static_cast<int16_t>(bits);
}

int32_t GetInt32(std::span<const uint8_t> field) {
  // Each byte is widened to unsigned before its shift, so a top byte of 80 or more does not shift
  // into the sign bit of an int.
  const uint32_t bits = uint32_t{field[0]} | uint32_t{field[1]} << 8 | uint32_t{field[2]} << 16 |
                        uint32_t{field[3]} << 24;
  return static_cast<int32_t>(bits);
}

void PutInt16(std::span<uint8_t> field, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  field[0] = static_cast<uint8_t>(bits & 0xFF);
  field[1] = static_cast<uint8_t>(bits >> 8);
}

void PutInt32(std::span<uint8_t> field, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) field[i] = static_cast<uint8_t>(bits >> (8 * i) & 0xFF);
}

std::string FieldText(std::span<const uint8_t> field) {
  return std::string(field.begin(), field.end());
}

std::string FieldTextNulAsBlank(std::span<const uint8_t> field) {
  std::string text = FieldText(field);
  // Done before trimming, so that NUL padding at the end is trimmed away like blanks.
  std::replace(text.begin(), text.end(), '\0', ' ');
  return BlanksTrimmed(text);
}

void PutText(std::span<uint8_t> field, std::string_view text) {
  // The loop covers the whole field, so no old bytes remain: "AB" in a width of 4 becomes "AB" and
  // two blanks, "ABCDE" becomes "ABCD".
  for (size_t i = 0; i < field.size(); ++i)
    field[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
}

void PutByte(std::span<uint8_t> field, int32_t value) {
  if (value < 0 || value > 255) Fail(ErrorNumber::IllegalFunctionCall);
  field[0] = static_cast<uint8_t>(value);
}

void PutInt16Checked(std::span<uint8_t> field, int32_t value) {
  // Checked before the cast, which would otherwise turn 40000 into -25536.
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
    Fail(ErrorNumber::Overflow);
  PutInt16(field, static_cast<int16_t>(value));
}

namespace rec {

std::string Trimmed(std::span<const uint8_t> field) { return BlanksTrimmed(FieldText(field)); }

}  // namespace rec

}  // namespace door
