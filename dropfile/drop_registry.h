// The drop-file registry: every format the door knows, one row each, and the
// routines that walk the rows (the choice by file name, the write-back at
// exit, the facts that start-up, the log-off and the status line ask for).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "base/drop_file_type.h"
#include "getsys/line_file.h"

namespace door {

// How a row's name is looked for at the end of the upper-cased path.
enum class NameTest : uint8_t {
  Never,        // the row is never chosen by name
  EndsWith,     // the last characters are the name
  EndContains,  // the name occurs within the last `window` characters
};

// What start-up does of its own before it runs a format's reader.
enum class BeforeReading : uint8_t {
  Nothing,
  SameDirectoryDoorSys,   // read the DOOR.SYS beside the file first (USERINFO.DAT)
  PortAndNodeFromConfig,  // configuration lines 5 and 6 give port and node (GTUSER.BBS)
};

// The own reader and writer of a format that is no line file (the record
// files of the PCBOARD.SYS family, GTUSER.BBS's one line). A reader fills
// DoorState from ds.dropFilePath and sets ds.dropFileType as its first
// step; a writer puts the file back from DoorState. Each arms its own trap
// (support/trap_locations.h): a failure inside them is trapped, not
// returned.
using DropReader = void (*)();
using DropWriter = void (*)();

// What a format is, in one row: how start-up knows it by name, how it is
// read and written back, and what start-up, the log-off and the status line
// ask of it. (Which formats are the PCBOARD.SYS family is the type
// numbers' own fact: base/drop_file_type.h.) A line file is its LineFile (table, trap locations, trim and
// line-count rules, the steps besides the table), which the one line-file
// reader and writer walk; only a format that is no line file names its own
// routines.
struct DropFormat {
  DropFileType type;
  NameTest test;
  std::string_view name;   // what the test looks for
  size_t window;           // EndContains only: how many last characters
  std::string_view shown;  // the format's name in messages to the sysop
  int16_t chosenLocation;  // start-up's trap location while the format is read
  LineFile lines;          // a line file; an empty table: the format has its own reader
  DropReader read;         // its own reader (nullptr for a line file)
  DropWriter write;        // its own writer (nullptr for a line file)
  bool writtenBack;        // false: the BBS never reads the file back, nothing is written
  int16_t logOffExitCode;  // the exit code after a log-off
  BeforeReading before;
  // Set to "Y" before the write-back when the caller was logged off.
  std::string DoorState::* logOffMark;
};

// True when the row can read a file: a line table or a reader of its own.
constexpr bool Readable(const DropFormat& row) { return !row.lines.table.empty() || row.read != nullptr; }

// Every row, in the order of the name tests.
std::span<const DropFormat> DropFormats();
// The row of a type; nullptr for a number that has none (0, above 11).
const DropFormat* DropFormatFor(DropFileType type);
// The format chosen by the end of an upper-cased path: the rows' tests in
// their order, the first that holds wins; nullptr when none holds. A path
// shorter than a name simply does not end in it.
const DropFormat* DropFormatForPath(std::string_view upperPath);
// The same choice as a type (DropFileType::None when no test holds).
DropFileType DropFileTypeForPath(std::string_view upperPath);

// The exit code after a log-off: the row's, 62 for a type without a row.
int16_t LogOffExitCode(DropFileType type);

// Reads ds.dropFilePath as the format of type (nothing for a type without a
// row or one that reads nothing): dropFileType := type, then the line file
// through the one line-file reader, or the format's own reader.
void ReadDropFileAs(DropFileType type);
// Writes ds.dropFilePath back as the format of type: the line file through
// the one line-file writer, or the format's own writer; nothing for a
// format that is not written back.
void WriteDropFileAs(DropFileType type);

// Writes the drop file back through the row of ds.dropFileType: the row's
// log-off mark first, then its write-back (a row that is not written back
// writes nothing). A number without a row (0 when no drop file was read)
// shows the "Error writing System File!!" banner for 4 seconds and
// returns, so the shutdown goes on and the BBS keeps its own file.
void WriteDropFile();

// The "ERROR!" banner with "Error writing System File!!" on the local
// screen, held 4 seconds.
void ShowWriteBackError();

}  // namespace door
