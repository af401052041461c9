// Line drop files as text: building one the way a board writes it, and
// taking apart what a writer wrote (every line must end in CR LF).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "getsys/line_fields.h"

namespace door::test {

// Lines joined, each ended by `end` (a board on Linux may write a lone LF).
inline std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The written file as lines; a line without its CR LF, or a lone LF inside
// one, fails the test.
inline std::vector<std::string> WrittenLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t end = content.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "last line has no CR LF";
    if (end == std::string::npos) break;
    EXPECT_EQ(content.substr(start, end - start).find('\n'), std::string::npos)
        << "a lone LF inside line " << lines.size() + 1;
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines with some of them (1-based) replaced.
inline std::vector<std::string> WithLines(std::vector<std::string> lines,
                                          const std::map<int, std::string>& changed) {
  for (const auto& [line, text] : changed) lines.at(static_cast<size_t>(line) - 1) = text;
  return lines;
}

// One call's change to the record, and the lines (1-based) that must then
// differ from what was read, with their new text: a table of these shows
// that a write-back touches nothing else.
struct WriteBackCase {
  const char* name;
  std::function<void()> change;
  std::map<int, std::string> changedLines;
};

inline void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

// A row without its reader or writer would crash the first call that
// reaches it, so every row of a format's table must name both.
inline void ExpectEveryLineReadAndWritten(std::span<const DropLine> table) {
  for (const DropLine& row : table) {
    EXPECT_NE(row.codec.read, nullptr) << "line " << row.line;
    EXPECT_NE(row.codec.write, nullptr) << "line " << row.line;
  }
}

// The names in a directory, sorted: a write-back leaves no file beside it.
inline std::vector<std::string> FileNamesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace door::test
