// Files of fixed-length records, as a BBS keeps its users file, its caller
// log and the PCBOARD.SYS and USERS.SYS records it hands a door.
//
// Records are numbered from 1, as the BBS numbers them. The users file and
// the caller log are shared by every node of the BBS, so each access locks
// only what it touches: a record is read under a shared lock and rewritten in
// place under an exclusive lock on its own bytes (fcntl byte-range locks,
// waited for), and appends to a log hold an exclusive lock on the whole file.
// Two nodes updating two callers' records at once never wait on each other,
// and never overwrite each other's records.
//
// Names go through the file-name layer (support/files.h). A name that is not
// a regular file (a directory, a device, a FIFO) is never opened.
// Every routine raises a trapped failure (support/failure.h) when it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace door {

// True when name is a regular file (links followed) of at least minBytes
// that can be opened for reading. Never throws.
bool RecordFileReadable(std::string_view name, int64_t minBytes);

// Reads record `number` of record.size() bytes into record. Failures: the
// error number of the system error when the file cannot be opened, 75
// (Path/File access error) when it is not a regular file, 63 (Bad record
// number) for a number below 1, 62 (Input Past End) when the file ends
// before the record does; record is then left as it was.
void ReadRecordOrFail(std::string_view name, int32_t number, std::span<uint8_t> record);

// Rewrites record `number` in place; every other byte of the file stays as
// it is. A kill of the door never leaves the record part written, not even
// one that lies across a page boundary of the file (support/whole_write.h). The file must exist: a users file that vanished during the call is
// not made anew as a file holding one record. Failures as for reading, and
// the error number of the system error when the write fails (61 for a full
// disk).
void WriteRecordLocked(std::string_view name, int32_t number, std::span<const uint8_t> record);

// Rewrites record `number` in place from what the file holds when it is
// written, not from a copy read earlier: under an exclusive lock on the
// record's bytes the record is read over record (as far as the file holds
// it; bytes past the end of the file stay as given), then update(record,
// held) stores what the caller owns into it and says whether it is to be
// written at all; held is how many of the record's bytes the file holds.
// Nothing is written when update says no or fails. Returns whether the
// record was written. Failures as for WriteRecordLocked.
using RecordUpdate = std::function<bool(std::span<uint8_t> record, size_t held)>;
bool RewriteRecordLocked(std::string_view name, int32_t number, std::span<uint8_t> record,
                         const RecordUpdate& update);

// Appends records of recordLength bytes each (every record must be that
// long), creating the file when it is missing, at record number
// (length / recordLength) + 1, so a log that ends in part of a record gets
// that part overwritten rather than every later record shifted. All of them
// go out as one write under one lock on the whole file, so another node's
// records never come between them and a kill never leaves some of them; a
// write that fails part-way (a full disk) is undone, the file cut back to
// its length before the entry, and then fails (61 for a full disk).
void AppendRecordsLocked(std::string_view name, size_t recordLength,
                         std::span<const std::string> records);

}  // namespace door
