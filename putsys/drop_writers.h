// Drop files: the writers (the drop-file registry chooses among them).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "getsys/line_file.h"

namespace door {

// Writes lines, each with CR LF, replacing the file in one step (written
// beside it, then renamed over it; permissions kept). A failure is trapped
// and leaves the old file as it was.
void WriteDropLines(const std::string& path, const std::vector<std::string>& lines);
// The bytes WriteDropLines writes for lines: each line with CR LF, less the
// Ctrl-Z bytes at the end that a reader would take as the end of the file.
std::string DropLinesText(const std::vector<std::string>& lines);

// How many of lines the write-back keeps by the rule: all of them, less
// those from the first empty optional line on, never fewer than the file
// held when read where the rule keeps those (and never more than lines).
size_t LinesKept(const WrittenLines& rule, const std::vector<std::string>& lines);

// Writes lines as WriteDropLines does, settled first so that a second
// write-back of the file is the first: a line that loses Ctrl-Z bytes at the
// end of the file is written as its reader takes it back (ReadDropLines,
// blanks trimmed unless trim is false), and an optional line that reads back
// empty is not written (the rule decides on the settled lines).
void WriteSettledDropLines(const std::string& path, std::vector<std::string> lines, bool trim,
                           const WrittenLines& rule = {});

// The line-file writer, for any format, under the trap at the format's
// writer location: rewrites dropFilePath from DoorState through every row
// of the table, as many lines as the format's rule keeps.
void WriteLineFile(const LineFile& format);

// The writers of the PCBOARD.SYS family. Each first rewrites the caller's
// users-file record in place (at loc::kUsersFileWriter; a security level or
// page length above 255 is ErrorNumber::IllegalFunctionCall there and
// nothing is written), then PCBOARD.SYS (at loc::kPcboardSysWriter): its
// fields stored into the record read at start-up, or after a log-off a
// record without caller data and four records appended to the caller log
// (at loc::kCallerLogWriter).
//
// WritePcboardSys (type 1) writes the caller-log entry on every log-off.
void WritePcboardSys();
// WriteUsersSys (type 2) writes the caller-log entry only for a remote
// caller, and then USERS.SYS itself (at loc::kUsersSysWriter) with the day
// numbers.
void WriteUsersSys();

}  // namespace door
