#include <algorithm>
#include <string>
#include <vector>

#include "getsys/drop_files.h"
#include "putsys/drop_writers.h"
#include "support/files.h"
#include "support/text.h"

namespace door {

std::string DropLinesText(const std::vector<std::string>& lines) {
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
  return content;
}

void WriteDropLines(const std::string& path, const std::vector<std::string>& lines) {
  ReplaceFileAtomically(ResolvePath(path), DropLinesText(lines));
}

void WriteSettledDropLines(const std::string& path, std::vector<std::string> lines, bool trim,
                           DropLineCount count) {
  // Only a line that loses Ctrl-Z bytes at the end of the file changes: it
  // becomes what the reader takes from it. Other lines keep their form (a
  // number written with a leading blank stays so). Each round only takes
  // bytes or lines away, so it ends; most files settle in the first.
  for (bool changed = true; changed;) {
    if (count != nullptr) lines.resize(std::min(lines.size(), count(lines)));
    const std::vector<std::string> back = DropLinesOfText(DropLinesText(lines), lines.size(), false);
    changed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (back[i] == lines[i]) continue;
      lines[i] = trim ? BlanksTrimmed(back[i]) : back[i];
      changed = true;
    }
  }
  WriteDropLines(path, lines);
}

}  // namespace door
