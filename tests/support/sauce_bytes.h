// SAUCE trailers built byte by byte for tests, independent of the reader's
// own field table: the offsets are written out here as the format has them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace door::test {

struct SauceFields {
  std::string_view signature = "SAUCE00";
  std::string_view title = "Harbour at night";
  std::string_view author = "Dana";
  std::string_view group = "Lights";
  std::string_view date = "19941221";
  uint8_t dataType = 1;  // character screen
  uint8_t fileType = 1;  // ANSI
  uint16_t width = 80;
  uint8_t comments = 0;
};

// A field's text padded with blanks to its width (cut when longer).
inline std::string Padded(std::string_view text, size_t width, char pad = ' ') {
  std::string field(text.substr(0, width));
  field.resize(width, pad);
  return field;
}

// The 128-byte record.
inline std::string SauceRecordBytes(const SauceFields& f = {}) {
  std::string r;
  r += Padded(f.signature, 7);                  //   0: "SAUCE" and version "00"
  r += Padded(f.title, 35);                     //   7
  r += Padded(f.author, 20, '\0');              //  42: NUL padding is seen too
  r += Padded(f.group, 20);                     //  62
  r += Padded(f.date, 8);                       //  82
  r += std::string("\x2c\x01\0\0", 4);          //  90: file size 300
  r += static_cast<char>(f.dataType);           //  94
  r += static_cast<char>(f.fileType);           //  95
  r += static_cast<char>(f.width & 0xFF);       //  96: TInfo1, little-endian
  r += static_cast<char>(f.width >> 8);
  r += std::string(6, '\0');                    //  98: TInfo2-4
  r += static_cast<char>(f.comments);           // 104
  r += '\0';                                    // 105: flags
  r += std::string(22, '\0');                   // 106: font name
  return r;
}

// "COMNT" and one 64-byte line per text.
inline std::string SauceComments(std::initializer_list<std::string_view> lines) {
  std::string block = "COMNT";
  for (std::string_view line : lines) block += Padded(line, 64);
  return block;
}

}  // namespace door::test
