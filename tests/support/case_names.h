// Readable, stable names for parameterised cases: the case's index and its
// telling text with every character that a test name cannot hold as "_".
// An empty text still gives a word after the index: a name of digits alone
// is taken by CTest's listing for an index and replaced by the printed value.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace door::test {

inline std::string CaseName(size_t index, std::string_view text = {}) {
  std::string name = std::to_string(index) + '_';
  if (text.empty()) return name + "empty";
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace door::test
