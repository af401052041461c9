// One line of a line drop file: where it is, what it means, and how it goes
// into DoorState and comes back out. A format is one table of these that its
// reader and its writer both walk, so a field cannot be read from one line
// and written to another.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "base/door_state.h"
#include "getsys/drop_files.h"

namespace door {

// Stores a line (already trimmed as the format wants) into DoorState.
using LineReader = void (*)(const std::string& line);
// Gives the text to write for the line (without its CR LF).
using LineWriter = std::string (*)();

struct LineCodec {
  LineReader read;
  LineWriter write;
};

struct DropLine {
  int16_t line;         // 1-based line number in the file
  const char* meaning;  // what the BBS keeps on that line
  LineCodec codec;
};

// A table is well formed when its rows are lines 1, 2, 3, ... in order.
constexpr bool LinesInOrder(std::span<const DropLine> table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].line != static_cast<int16_t>(i + 1)) return false;
  return true;
}

// Reads each row's line through its codec; a line beyond the end of lines
// reads as empty.
void ReadTableLines(std::span<const DropLine> table, std::span<const std::string> lines);
// The texts of the table's first lineCount rows.
std::vector<std::string> WriteTableLines(std::span<const DropLine> table, size_t lineCount);

// The start every line-file reader shares, run under the reader's own trap:
// dropFileType := type, the file check (a missing file ends in error 53 at
// location), then every line of the table read from dropFilePath (blanks
// trimmed at both ends unless trim is false) and assigned through its row.
void ReadLineFile(DropFileType type, int16_t location, std::span<const DropLine> table,
                  bool trim = true);

// ---- the common kinds of field ----

namespace codec {

template <auto Member>
void ReadText(const std::string& line) {
  ds.*Member = line;
}

template <auto Member>
std::string WriteText() {
  return ds.*Member;
}

// A number field of 16 or 32 bits: the line's numeric value (a value that
// does not fit is a trapped Overflow), written back in decimal without a
// leading blank.
template <auto Member>
void ReadNumber(const std::string& line) {
  using Field = std::remove_reference_t<decltype(ds.*Member)>;
  static_assert(std::is_same_v<Field, int16_t> || std::is_same_v<Field, int32_t>);
  if constexpr (std::is_same_v<Field, int16_t>)
    ds.*Member = NumericValue16(line);
  else
    ds.*Member = NumericValue32(line);
}

template <auto Member>
std::string WriteNumber() {
  return std::to_string(ds.*Member);
}

// A "Y"/"N" flag held as -1/0: true exactly when the line is "Y" (case
// matters); written "Y" for any true (nonzero) value, else "N".
template <auto Member>
void ReadFlagYN(const std::string& line) {
  ds.*Member = line == "Y" ? int16_t{-1} : int16_t{0};
}

template <auto Member>
std::string WriteFlagYN() {
  return ds.*Member != 0 ? "Y" : "N";
}

// A line that some BBSes leave out: read only when it holds something, so an
// empty or missing line keeps the value the door already had.
template <LineReader Read>
void ReadUnlessEmpty(const std::string& line) {
  if (!line.empty()) Read(line);
}

}  // namespace codec

template <auto Member>
inline constexpr LineCodec Text{codec::ReadText<Member>, codec::WriteText<Member>};
template <auto Member>
inline constexpr LineCodec Number{codec::ReadNumber<Member>, codec::WriteNumber<Member>};
template <auto Member>
inline constexpr LineCodec FlagYN{codec::ReadFlagYN<Member>, codec::WriteFlagYN<Member>};
// A text line that may be empty or missing; it is written back either way.
template <auto Member>
inline constexpr LineCodec OptionalText{codec::ReadUnlessEmpty<codec::ReadText<Member>>,
                                        codec::WriteText<Member>};

}  // namespace door
