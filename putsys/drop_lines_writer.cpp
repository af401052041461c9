#include <string>
#include <vector>

#include "putsys/drop_writers.h"
#include "support/files.h"

namespace door {

namespace {

constexpr char kCtrlZ = '\x1a';

// A Ctrl-Z with nothing after it but Ctrl-Zs and line ends is where a DOS
// text file ends, for the BBS and for our own reader alike; a field that
// ends in one on the last lines would come back without it. Writing it is
// then pointless and makes the file read differently from what was written,
// so those Ctrl-Zs are left out; a Ctrl-Z with data after it is kept.
void DropTrailingEndMarks(std::string& content) {
  const size_t tail = content.find_last_not_of("\x1a\r\n");
  const size_t from = tail == std::string::npos ? 0 : tail + 1;
  std::string end = content.substr(from);
  std::erase(end, kCtrlZ);
  content.replace(from, std::string::npos, end);
}

}  // namespace

void WriteDropLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  DropTrailingEndMarks(content);
  ReplaceFileAtomically(ResolvePath(path), content);
}

}  // namespace door
