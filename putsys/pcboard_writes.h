// The steps that the two writers of the PCBOARD.SYS family share.
#pragma once

#include <array>
#include <string>

namespace door {

// Stores the users-file fields into the record read at start-up and writes
// it back in place as record userRecord, under a lock on that record only.
// A security level or page length that is not a character code (0-255) is a
// trapped failure, error 5, and nothing is written.
void WriteUsersFileRecord();

// Stores the PCBOARD.SYS fields that dropFileType writes into the record
// read at start-up and writes it back as record 1 of PcboardSysPath().
void WritePcboardSysRecord();

// After a log-off the BBS finds a PCBOARD.SYS without caller data: record 1
// of PcboardSysPath() made afresh from the four switches and the sysop's
// mark, blanks after them.
void WriteLogOffRecord();

// The caller-log entry of a log-off: four 64-byte records (62 characters of
// text and CR LF), appended to CallerLogPath() under one lock.
std::array<std::string, 4> CallerLogRecords();
void AppendCallerLog();

}  // namespace door
