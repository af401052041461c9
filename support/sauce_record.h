// The SAUCE record that ANSI art tools append to the files they save.
//
// Art-pack files end with an end-of-file character (Ctrl-Z, 0x1A), an
// optional comment block ("COMNT" and 64-byte lines) and a 128-byte record
// that starts with "SAUCE00": title, author, group, date, sizes, data type
// and, for character screens, the width in columns. DOS's TYPE stops at the
// Ctrl-Z, so none of it was ever meant to reach a screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace door {

inline constexpr size_t kSauceRecordSize = 128;
inline constexpr size_t kSauceCommentLineSize = 64;
inline constexpr std::string_view kSauceSignature = "SAUCE00";
inline constexpr std::string_view kSauceCommentMarker = "COMNT";
inline constexpr char kEndOfFileMark = '\x1a';

// The record's fields in their order. Texts are blank- or NUL-padded CP437;
// numbers are little-endian.
enum class SauceField : uint8_t {
  Id, Version, Title, Author, Group, Date, FileSize, DataType, FileType,
  TInfo1, TInfo2, TInfo3, TInfo4, Comments, TFlags, TInfoS,
};

struct SauceFieldLayout {
  SauceField field;
  uint8_t offset;  // from the start of the record
  uint8_t width;   // in bytes
  const char* meaning;
};

inline constexpr std::array<SauceFieldLayout, 16> kSauceFields{{
    {SauceField::Id, 0, 5, "\"SAUCE\""},
    {SauceField::Version, 5, 2, "\"00\""},
    {SauceField::Title, 7, 35, "title"},
    {SauceField::Author, 42, 20, "author"},
    {SauceField::Group, 62, 20, "group"},
    {SauceField::Date, 82, 8, "date, CCYYMMDD"},
    {SauceField::FileSize, 90, 4, "size of the data before the record (often wrong)"},
    {SauceField::DataType, 94, 1, "data type (1 = character screen, 5 = binary text)"},
    {SauceField::FileType, 95, 1, "file type within the data type"},
    {SauceField::TInfo1, 96, 2, "character screens: width in columns"},
    {SauceField::TInfo2, 98, 2, "character screens: height in lines"},
    {SauceField::TInfo3, 100, 2, "type-dependent"},
    {SauceField::TInfo4, 102, 2, "type-dependent"},
    {SauceField::Comments, 104, 1, "number of 64-byte comment lines before the record"},
    {SauceField::TFlags, 105, 1, "flags (ice colours, letter spacing, aspect)"},
    {SauceField::TInfoS, 106, 22, "type-dependent text (font name)"},
}};

// The rows are in enum order, each starts where the one before it ends, and
// together they fill the record exactly.
constexpr bool SauceFieldsTile() {
  size_t next = 0;
  for (size_t i = 0; i < kSauceFields.size(); ++i) {
    if (static_cast<size_t>(kSauceFields[i].field) != i) return false;
    if (kSauceFields[i].offset != next) return false;
    next += kSauceFields[i].width;
  }
  return next == kSauceRecordSize;
}
static_assert(SauceFieldsTile());

struct SauceRecord {
  std::string title;   // padding removed, still CP437
  std::string author;
  std::string group;
  std::string date;
  uint8_t dataType = 0;
  uint8_t fileType = 0;
  uint16_t tinfo1 = 0;
  uint8_t comments = 0;

  // Width in columns for the kinds of data that give one; 0 when unknown.
  uint16_t Columns() const;
};

// The record in exactly 128 bytes that start with "SAUCE00"; nullopt for
// anything else (a short buffer, another signature or version).
std::optional<SauceRecord> ParseSauceRecord(std::string_view bytes);

// Up to count bytes of a file from offset (0-based); fewer at its end.
using ByteReader = std::function<std::string(int64_t offset, size_t count)>;

struct SauceLayout {
  std::optional<SauceRecord> record;
  // Bytes of the file that make up the screen: up to the Ctrl-Z before the
  // comment block or the record (or the block or record itself when no
  // Ctrl-Z precedes it); the whole file when there is no valid record.
  int64_t contentLength = 0;
};

// Looks for a record at the end of a file of fileSize bytes. A record is
// valid when the last 128 bytes start with "SAUCE00" and its comment count
// does not reach before the start of the file; its comment block counts only
// when "COMNT" stands where the count puts it. Reads through read, which may
// raise a trapped failure; a short read (the file shrank) means no record.
SauceLayout FindSauce(int64_t fileSize, const ByteReader& read);

}  // namespace door
