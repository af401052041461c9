// The steps that the two writers of the PCBOARD.SYS family share.
#pragma once

#include <array>
#include <string>

#include "support/failure.h"

namespace door {

// Under a lock on record userRecord only, takes that record as the users
// file holds it now; when it still carries the caller's name as read at
// start-up, stores into it the users-file fields whose values the call
// changed (the others keep what the file holds now) and writes it back in
// place. A record that is another caller's now, or lies past the end of the
// file, is left alone: nothing is written to the file, and a trap-form line
// with the record number (error 63) goes to the error file. A security level
// or page length that is not a character code (0-255) is a trapped failure,
// error 5, and nothing is written.
void WriteUsersFileRecord();

// Stores the PCBOARD.SYS fields that dropFileType writes into record 1 of
// PcboardSysPath() as the file holds it now, and writes it back.
void WritePcboardSysRecord();

// After a log-off the BBS finds a PCBOARD.SYS without caller data: record 1
// of PcboardSysPath() made afresh from the four switches and the sysop's
// mark, blanks after them.
void WriteLogOffRecord();

// The caller-log entry of a log-off: four 64-byte records (62 characters of
// text and CR LF), appended to CallerLogPath() under one lock.
std::array<std::string, 4> CallerLogRecords();
void AppendCallerLog();

// The start that the two writers share, under the writer's trap armed at
// loc::kUsersFileWriter: the users-file record first, so that a failure
// there leaves PCBOARD.SYS as the BBS wrote it; then PCBOARD.SYS at
// loc::kPcboardSysWriter. After a log-off the BBS gets a PCBOARD.SYS
// without caller data and, when logCaller, an entry in its caller log (at
// loc::kCallerLogWriter) instead of the updated record.
void WriteUsersFileAndPcboardSys(TrapScope& trap, bool logCaller);

}  // namespace door
