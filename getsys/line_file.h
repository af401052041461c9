// A line drop file: its lines, each with where it is, what it means, and
// how it goes into DoorState and comes back out, and the rules of the file
// as a whole. A format is one table of lines that the one line-file reader
// and the one writer both walk, so a field cannot be read from one line and
// written to another.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/drop_file_type.h"

namespace door {

// Stores a line (already trimmed as the format wants) into DoorState.
using LineReader = void (*)(const std::string& line);
// Gives the text to write for the line (without its CR LF).
using LineWriter = std::string (*)();

struct LineCodec {
  LineReader read;
  LineWriter write;
};

struct DropLine {
  int16_t line;         // 1-based line number in the file
  const char* meaning;  // what the BBS keeps on that line
  LineCodec codec;
};

// A table is well formed when its rows are lines 1, 2, 3, ... in order.
constexpr bool LinesInOrder(std::span<const DropLine> table) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].line != static_cast<int16_t>(i + 1)) return false;
  return true;
}

// Reads each row's line through its codec; a line beyond the end of lines
// reads as empty.
void ReadTableLines(std::span<const DropLine> table, std::span<const std::string> lines);
// The texts of the table's first lineCount rows.
std::vector<std::string> WriteTableLines(std::span<const DropLine> table, size_t lineCount);

// Whether a format's lines are taken with their outer blanks trimmed (as
// almost every BBS wants) or exactly as they stand.
enum class LineTrim : uint8_t { Blanks, Kept };

// How many lines a format's write-back puts in the file. Some formats end
// early where an optional line is empty: the file then ends before the
// first empty line of endsAtEmptyFrom..endsAtEmptyTo (DOOR.SYS's two
// directory paths, the optional last line of DORINFOx.DEF and SFDOORS.DAT).
struct WrittenLines {
  int16_t endsAtEmptyFrom = 0;  // 0: every line of the table is written
  int16_t endsAtEmptyTo = 0;
  // Never fewer lines than the file held when it was read (DOOR.SYS: a
  // board that wrote blank paths and more lines after them gets them back).
  bool keepsLinesRead = false;
};

// What a line drop file is: its table, the trap locations of its reader
// and writer, how its lines are trimmed and how many are written back, and
// what its reader does besides the table.
struct LineFile {
  std::span<const DropLine> table;  // every line of the format, in order
  int16_t readerLocation = 0;       // the reader's trap location (the error file's number)
  int16_t writerLocation = 0;       // the writer's
  LineTrim trim = LineTrim::Blanks;
  WrittenLines written{};
  // The values the file does not carry, set before its lines are read (a
  // line may still replace them); nullptr: none.
  void (*beforeLines)() = nullptr;
  // What follows from the lines once all are read (a port name that makes
  // the call local, a name put together from two lines); nullptr: nothing.
  void (*afterLines)() = nullptr;
};

// The line-file reader, for any format, under the trap at the format's
// reader location: the values before the lines, the file check (a file that
// cannot be opened ends in ErrorNumber::FileNotFound there), every line of
// the table read from dropFilePath and assigned through its row,
// dropFileLines := how many of them the file held, then what follows from
// the lines. The caller has set dropFileType.
void ReadLineFile(const LineFile& format);

}  // namespace door
