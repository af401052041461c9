// Drop files: the writers (the drop-file registry chooses among them).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace door {

// Writes lines, each with CR LF, replacing the file in one step (written
// beside it, then renamed over it; permissions kept). A failure is trapped
// and leaves the old file as it was.
void WriteDropLines(const std::string& path, const std::vector<std::string>& lines);
// The bytes WriteDropLines writes for lines: each line with CR LF, less the
// Ctrl-Z bytes at the end that a reader would take as the end of the file.
std::string DropLinesText(const std::vector<std::string>& lines);

// How many of a format's written lines it keeps (a format that ends early
// where an optional line is empty).
using DropLineCount = size_t (*)(const std::vector<std::string>& lines);

// Writes lines as WriteDropLines does, settled first so that a second
// write-back of the file is the first: a line that loses Ctrl-Z bytes at the
// end of the file is written as its reader takes it back (ReadDropLines,
// blanks trimmed unless trim is false), and an optional line that reads back
// empty is not written (count, when given, decides on the settled lines).
void WriteSettledDropLines(const std::string& path, std::vector<std::string> lines, bool trim,
                           DropLineCount count = nullptr);

// Rewrites dropFilePath as DOOR.SYS from DoorState under the trap at
// location 31: lines 1-32, then 33 when mainDirPath is not empty, then
// 34-52 when genDirPath is not empty too; never fewer lines than the file
// held when it was read.
void WriteDoorSys();
// How many of DOOR.SYS's written lines it keeps: 32, 33 or 52 by the
// paths on lines 33 and 34, or the number the file held when that is more.
size_t DoorSysLineCount(const std::vector<std::string>& lines);

// Rewrites dropFilePath as CALLINFO.BBS under the trap at location 22:
// always all 36 lines.
void WriteCallinfoBbs();
// Rewrites dropFilePath as DORINFOx.DEF under the trap at location 41:
// lines 1-12, then 13 when optionalLastLine is not empty.
void WriteDorinfoDef();
// Rewrites dropFilePath as SFDOORS.DAT under the trap at location 121:
// lines 1-32, then 33 when optionalLastLine is not empty.
void WriteSfdoorsDat();
// Rewrites dropFilePath as USERINFO.DAT, all 19 lines, under the trap at
// location 76. The DOOR.SYS beside it is left as the BBS wrote it.
void WriteUserinfoDat();
// Rewrites dropFilePath as TRIBBS.SYS, all 18 lines, under the trap at
// location 74.
void WriteTribbsSys();

// The writers of the PCBOARD.SYS family. Each first rewrites the caller's
// users-file record in place (location 71; a security level or page length
// above 255 is error 5 there and nothing is written), then PCBOARD.SYS
// (location 51): its fields stored into the record read at start-up, or
// after a log-off a record without caller data and four records appended to
// the caller log (location 72).
//
// WritePcboardSys (type 1) writes the caller-log entry on every log-off.
void WritePcboardSys();
// WriteUsersSys (type 2) writes the caller-log entry only for a remote
// caller, and then USERS.SYS itself (location 81) with the day numbers.
void WriteUsersSys();

}  // namespace door
