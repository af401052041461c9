/*
 * Moves a text drop file's lines into the shared ds and back out, one table row at a time through
 * that row's codec. ReadLineFile puts the read between the format's two optional hooks, so the
 * later hook sees the table's fields already assigned.
 */
#include "getsys/line_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "support/failure.h"

namespace door {

void ReadTableLines(std::span<const DropLine> table, std::span<const std::string> lines) {
  static const std::string kMissing;
  for (const DropLine& row : table) {
    const size_t index = static_cast<size_t>(row.line) - 1;
    row.codec.read(index < lines.size() ? lines[index] : kMissing);
  }
}

std::vector<std::string> WriteTableLines(std::span<const DropLine> table, size_t lineCount) {
  std::vector<std::string> out;
  out.reserve(lineCount);
  // A lineCount above the table's size is cut to it, because first() must not be asked for more
  // rows than exist.
  for (const DropLine& row : table.first(lineCount < table.size() ? lineCount : table.size()))
    out.push_back(row.codec.write());
  return out;
}

void ReadLineFile(const LineFile& format) {
  TrapScope trap(format.readerLocation);
  if (format.beforeLines != nullptr) format.beforeLines();
  size_t present = 0;
  ReadTableLines(format.table, DropLinesOfText(ReadCheckedDropFile(ds.dropFilePath, format.readerLocation),
                                               format.table.size(), format.trim == LineTrim::Blanks,
                                               &present));
  ds.dropFileLines = static_cast<int16_t>(present);
  if (format.afterLines != nullptr) format.afterLines();
}

}  // namespace door
