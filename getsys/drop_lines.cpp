#include <string>
#include <string_view>
#include <vector>

#include "getsys/drop_files.h"
#include "support/files.h"
#include "support/text.h"

namespace door {

std::vector<std::string> ReadDropLines(const std::string& path, size_t count, bool trim) {
  std::string text = ReadFileOrFail(ResolvePath(path));
  // A DOS text file ends at a Ctrl-Z; BBSes that pad or mark the end with
  // one must not get it back as a line of data.
  if (const size_t eof = text.find('\x1a'); eof != std::string::npos) text.resize(eof);
  std::vector<std::string> lines = count == 0 ? std::vector<std::string>{} : SplitLines(text, count);
  lines.resize(count);
  if (trim)
    for (std::string& line : lines) line = BlanksTrimmed(line);
  return lines;
}

}  // namespace door
