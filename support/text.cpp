/*
 * Small text helpers that work byte by byte: only the ASCII letters change case, and only the
 * space counts as a blank. A control character here is a code below 32 or the code 127.
 */
#include "support/text.h"

namespace door {

void UpperCaseInPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void LowerCaseInPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string UpperCased(std::string_view text) {
  std::string out(text);
  UpperCaseInPlace(out);
  return out;
}

std::string BlanksTrimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  // For two blanks, "ab" and one more blank, first is 2 and last is 3, so 2 characters are kept.
  return std::string(text.substr(first, last - first + 1));
}

std::string LeadingBlanksRemoved(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string{} : std::string(text.substr(first));
}

bool HoldsControlCharacter(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 128 up would be negative without this cast and pass for
    // codes below 32.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return true;
  }
  return false;
}

std::string ControlsEscaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) {
      out += "\\x";
      // Byte 27 splits into 1 and 11, so it comes out as \x1b.
      out += kHex[code >> 4];
      out += kHex[code & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string LogSafe(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = ' ';
  }
  return out;
}

}  // namespace door
