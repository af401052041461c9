// Reading the SAUCE record at the end of an art file, field by field from
// the one table in sauce_record.h.
#include "support/sauce_record.h"

namespace door {

namespace {

constexpr uint8_t kCharacterData = 1;
constexpr uint8_t kBinaryText = 5;
constexpr uint8_t kXBin = 6;

const SauceFieldLayout& Layout(SauceField field) {
  return kSauceFields[static_cast<size_t>(field)];
}

// The field's bytes; the caller has checked that the record is whole.
std::string_view Raw(std::string_view record, SauceField field) {
  const SauceFieldLayout& layout = Layout(field);
  return record.substr(layout.offset, layout.width);
}

// A text field without the blanks or NULs that pad it on the right.
std::string Text(std::string_view record, SauceField field) {
  std::string_view text = Raw(record, field);
  const size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// A little-endian number of the field's width (1 or 2 bytes here).
uint32_t Number(std::string_view record, SauceField field) {
  uint32_t value = 0;
  const std::string_view bytes = Raw(record, field);
  for (size_t i = bytes.size(); i > 0; --i)
    value = (value << 8) | static_cast<uint8_t>(bytes[i - 1]);
  return value;
}

}  // namespace

uint16_t SauceRecord::Columns() const {
  switch (dataType) {
    case kCharacterData:
      // ASCII, ANSI, ANSI animation, PCBoard, Avatar and TundraDraw screens
      // give their width; RIP gives pixels and the others nothing.
      switch (fileType) {
        case 0: case 1: case 2: case 4: case 5: case 8: return tinfo1;
        default: return 0;
      }
    case kBinaryText:
      // The file type byte holds half the width.
      return static_cast<uint16_t>(fileType * 2);
    case kXBin:
      return tinfo1;
    default:
      return 0;
  }
}

std::optional<SauceRecord> ParseSauceRecord(std::string_view bytes) {
  if (bytes.size() != kSauceRecordSize || !bytes.starts_with(kSauceSignature)) return std::nullopt;
  SauceRecord record;
  record.title = Text(bytes, SauceField::Title);
  record.author = Text(bytes, SauceField::Author);
  record.group = Text(bytes, SauceField::Group);
  record.date = Text(bytes, SauceField::Date);
  record.dataType = static_cast<uint8_t>(Number(bytes, SauceField::DataType));
  record.fileType = static_cast<uint8_t>(Number(bytes, SauceField::FileType));
  record.tinfo1 = static_cast<uint16_t>(Number(bytes, SauceField::TInfo1));
  record.comments = static_cast<uint8_t>(Number(bytes, SauceField::Comments));
  return record;
}

SauceLayout FindSauce(int64_t fileSize, const ByteReader& read) {
  SauceLayout layout;
  layout.contentLength = fileSize < 0 ? 0 : fileSize;
  constexpr auto kRecord = static_cast<int64_t>(kSauceRecordSize);
  if (fileSize < kRecord) return layout;

  const int64_t recordStart = fileSize - kRecord;
  std::optional<SauceRecord> record = ParseSauceRecord(read(recordStart, kSauceRecordSize));
  if (!record) return layout;

  int64_t end = recordStart;
  if (record->comments > 0) {
    const int64_t blockStart = recordStart - static_cast<int64_t>(kSauceCommentMarker.size()) -
                               static_cast<int64_t>(record->comments) *
                                   static_cast<int64_t>(kSauceCommentLineSize);
    // A count that reaches before the file's first byte was never written by
    // an art tool: the last bytes only look like a record.
    if (blockStart < 0) return layout;
    if (read(blockStart, kSauceCommentMarker.size()) == kSauceCommentMarker) end = blockStart;
  }
  if (end > 0 && read(end - 1, 1) == std::string_view(&kEndOfFileMark, 1)) --end;

  layout.record = std::move(record);
  layout.contentLength = end;
  return layout;
}

}  // namespace door
