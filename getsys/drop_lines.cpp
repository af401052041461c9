#include <string>
#include <string_view>
#include <vector>

#include "getsys/drop_files.h"
#include "support/files.h"
#include "support/text.h"

namespace door {

namespace {

constexpr char kCtrlZ = '\x1a';

// Where the text ends: at the Ctrl-Z that DOS editors and some BBSes put
// (or pad with) after the last line, that is the first Ctrl-Z followed by
// nothing but Ctrl-Z and line ends. A Ctrl-Z with data after it is part of
// a field: ending the file there would lose every line after it, and the
// write-back would then destroy them in the board's own file.
size_t EndOfText(std::string_view text) {
  const size_t tail = text.find_last_not_of("\x1a\r\n");
  const size_t from = tail == std::string_view::npos ? 0 : tail + 1;
  const size_t eof = text.find(kCtrlZ, from);
  return eof == std::string_view::npos ? text.size() : eof;
}

}  // namespace

std::vector<std::string> ReadDropLines(const std::string& path, size_t count, bool trim,
                                       size_t* present) {
  return DropLinesOfText(ReadRegularFileOrFail(path, kMaxDropFileBytes), count, trim, present);
}

std::vector<std::string> DropLinesOfText(std::string text, size_t count, bool trim, size_t* present) {
  text.resize(EndOfText(text));
  std::vector<std::string> lines = count == 0 ? std::vector<std::string>{} : SplitLines(text, count);
  if (present) *present = lines.size();
  lines.resize(count);
  if (trim)
    for (std::string& line : lines) line = BlanksTrimmed(line);
  return lines;
}

}  // namespace door
