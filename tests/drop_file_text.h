// Line drop files as text: building one the way a board writes it, and
// taking apart what a writer wrote (every line must end in CR LF).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

}  // namespace door::test
