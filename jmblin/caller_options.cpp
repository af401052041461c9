/*
 * Splits the upper-cased command line at blanks and reads each word after the first, the
 * configuration path, as one option; the last /S wins.
 */
#include "jmblin/caller_options.h"

#include <algorithm>

namespace door {

namespace {

constexpr size_t kMaxSocketDigits = 9;  // below 10^9: always an int32_t

bool AllDigits(std::string_view text) {
  // Turns a bare "/S" away, since its digit part is empty; the socket then stays -1.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

void ReadOption(std::string_view word, CallerOptions& options) {
  if (word == "/U") {
    options.utf8 = true;
  } else if (word == "/UA") {
    options.detectUtf8 = true;
  } else if (word.starts_with("/S") && word.size() - 2 <= kMaxSocketDigits &&
             AllDigits(word.substr(2))) {
    int32_t n = 0;
    for (char c : word.substr(2)) n = n * 10 + (c - '0');
    options.socket = n;
  }
}

}  // namespace

CallerOptions ReadCallerOptions(std::string_view upperLine) {
  CallerOptions options;
  bool first = true;
  size_t at = 0;
  while (at < upperLine.size()) {
    const size_t start = upperLine.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    // The last word has no blank after it: find gives npos, which min cuts to the line's length,
    // so the loop ends.
    const size_t end = std::min(upperLine.find(' ', start), upperLine.size());
    if (!first) ReadOption(upperLine.substr(start, end - start), options);
    first = false;
    at = end;
  }
  return options;
}

}  // namespace door
