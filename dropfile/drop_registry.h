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

namespace door {

// How a row's name is looked for at the end of the upper-cased path.
enum class NameTest : uint8_t {
  Never,        // the row is never chosen by name
  EndsWith,     // the last characters are the name
  EndContains,  // the name occurs within the last `window` characters
};

enum class DropFamily : uint8_t {
  LineFile,  // text, one item per line
  Pcboard,   // PCBOARD.SYS and USERS.SYS: the sysop's next-call flag, Alt-N, Alt-X
};

// What start-up does of its own before it runs a format's reader.
enum class BeforeReading : uint8_t {
  Nothing,
  SameDirectoryDoorSys,   // read the DOOR.SYS beside the file first (USERINFO.DAT)
  PortAndNodeFromConfig,  // configuration lines 5 and 6 give port and node (GTUSER.BBS)
};

// A reader fills DoorState from ds.dropFilePath and sets ds.dropFileType as
// its first step; a writer puts the file back from DoorState. Both work under
// the error trap: a failure inside them is trapped, not returned.
using DropReader = void (*)();
using DropWriter = void (*)();

struct DropFormat {
  DropFileType type;
  NameTest test;
  std::string_view name;   // what the test looks for
  size_t window;           // EndContains only: how many last characters
  std::string_view shown;  // the format's name in messages to the sysop
  DropReader read;         // nullptr: never read (no name test chooses it)
  DropWriter write;        // nullptr: nothing is written back
  int16_t readerLocation;  // start-up's trap location while the reader runs
  int16_t logOffExitCode;  // the exit code after a log-off
  DropFamily family;
  BeforeReading before;
  // Set to "Y" before the writer runs when the caller was logged off.
  std::string DoorState::* logOffMark;
};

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
// True for the PCBOARD.SYS family (whose flags the status line shows).
bool IsPcboardFamily(DropFileType type);

// Writes the drop file back through the row of ds.dropFileType: the row's
// log-off mark first, then its writer (a row without one writes nothing). A
// number without a row (0 when no drop file was read) shows the "Error
// writing System File!!" banner for 4 seconds and returns, so the shutdown
// goes on and the BBS keeps its own file.
void WriteDropFile();

// The "ERROR!" banner with "Error writing System File!!" on the local
// screen, held 4 seconds.
void ShowWriteBackError();

}  // namespace door
