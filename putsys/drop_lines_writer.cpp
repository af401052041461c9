#include <string>
#include <vector>

#include "putsys/drop_writers.h"
#include "support/files.h"

namespace door {

void WriteDropLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  ReplaceFileAtomically(ResolvePath(path), content);
}

}  // namespace door
