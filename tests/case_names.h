// Readable, stable names for parameterised cases: the case's index and its
// telling text with every character that a test name cannot hold as "_".
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace door::test {

inline std::string CaseName(size_t index, std::string_view text = {}) {
  std::string name = std::to_string(index);
  if (!text.empty()) name += '_';
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace door::test
