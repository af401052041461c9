#include <algorithm>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/line_file.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"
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

size_t LinesKept(const WrittenLines& rule, const std::vector<std::string>& lines) {
  size_t kept = lines.size();
  for (int16_t line = rule.endsAtEmptyFrom; line >= 1 && line <= rule.endsAtEmptyTo; ++line) {
    const size_t index = static_cast<size_t>(line) - 1;
    if (index >= lines.size() || lines[index].empty()) {
      kept = index;
      break;
    }
  }
  if (rule.keepsLinesRead && ds.dropFileLines > 0)
    kept = std::max(kept, static_cast<size_t>(ds.dropFileLines));
  return std::min(kept, lines.size());
}

void WriteSettledDropLines(const std::string& path, std::vector<std::string> lines, bool trim,
                           const WrittenLines& rule) {
  // Only a line that loses Ctrl-Z bytes at the end of the file changes: it
  // becomes what the reader takes from it. Other lines keep their form (a
  // number written with a leading blank stays so). Each round only takes
  // bytes or lines away, so it ends; most files settle in the first.
  for (bool changed = true; changed;) {
    lines.resize(LinesKept(rule, lines));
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

void WriteLineFile(const LineFile& format) {
  TrapScope trap(format.writerLocation);
  WriteSettledDropLines(ds.dropFilePath, WriteTableLines(format.table, format.table.size()),
                        format.trim == LineTrim::Blanks, format.written);
}

}  // namespace door
