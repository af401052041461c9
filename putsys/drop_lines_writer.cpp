#include <algorithm>
#include <string>
#include <vector>

#include "putsys/drop_writers.h"
#include "support/files.h"

namespace door {

bool ReadsBackAsLastLine(const std::string& line) {
  return line.find_first_not_of('\x1a') != std::string::npos;
}

void WriteDropLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  // A reader takes a Ctrl-Z followed by nothing but Ctrl-Z and line ends as
  // the end of the file. Such Ctrl-Z bytes were data in the board's file
  // only because more followed them there; written as they are, they would
  // read back as the end. They are left out, so the file reads back as it
  // is written.
  const size_t tail = content.find_last_not_of("\x1a\r\n");
  const size_t from = tail == std::string::npos ? 0 : tail + 1;
  content.erase(std::remove(content.begin() + static_cast<std::ptrdiff_t>(from), content.end(), '\x1a'),
                content.end());
  ReplaceFileAtomically(ResolvePath(path), content);
}

}  // namespace door
