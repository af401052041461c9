// The common kinds of line in a line drop file (text, number, Y/N flag, a
// line some BBSes leave out), as codecs for the rows of a format's table.
#pragma once

#include <string>
#include <type_traits>

#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/line_file.h"

namespace door {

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
