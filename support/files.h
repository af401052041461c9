// The one place through which the door names and opens its files.
//
// Names come from a DOS world: "\" separators, upper-cased drop-file paths,
// names like BBSKIVO.LOG written in one case. ResolvePath accepts "\" as a
// separator and, where the exact name does not exist, finds each path
// component without regard to case. A name that exists nowhere resolves to
// the name as given (with "/" separators), so a new file gets that name.
// A leading drive ("C:") is dropped: "C:\BBS\X" is taken from the root and
// "C:X" from the current directory.
//
// The writing helpers are made for several nodes at once: appends are one
// whole-line write under a lock, and a line file is replaced whole (written
// beside it, then renamed over it, keeping its permissions).
// Helpers that return bool never throw; the others raise a trapped failure
// (support/failure.h) with the error number matching the system error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error_numbers.h"

namespace door {

std::string ResolvePath(std::string_view name);

// True when the resolved name exists (any kind of file).
bool PathExists(std::string_view name);
// True when the resolved name can be opened for reading (a directory cannot).
bool PathReadable(std::string_view name);

// Whole file as bytes; nullopt when it cannot be read. Never throws.
std::optional<std::string> TryReadFile(std::string_view name);
// Whole file as bytes; a trapped failure when it cannot be read.
std::string ReadFileOrFail(std::string_view name);

// True when the resolved name is a regular file (links followed) of at most
// maxBytes that can be opened for reading. A device or a FIFO is never
// opened, so the answer never waits. Never throws.
bool RegularFileReadable(std::string_view name, int64_t maxBytes);
// Why the same test fails, for the error file: "PATH: reason" with the
// resolved path (the system's reason, "not a regular file" or "larger than
// N bytes"); empty when the file passes. Never throws.
std::string RegularFileProblem(std::string_view name, int64_t maxBytes);
// The whole of a regular file of at most maxBytes. A trapped failure when
// it cannot be opened (the error number of the system error), and error 75
// (Path/File access error) when it is not a regular file or is larger.
std::string ReadRegularFileOrFail(std::string_view name, int64_t maxBytes);
// The same read, with the test of RegularFileProblem in the same steps (one
// look-up of the name, one open): a file that fails the test gives nullopt
// and problem says why, as RegularFileProblem would; a read that fails once
// the file is open, or a file that grows past maxBytes meanwhile, is the
// trapped failure ReadRegularFileOrFail raises.
std::optional<std::string> ReadRegularFileIfUsable(std::string_view name, int64_t maxBytes,
                                                   std::string& problem);

// Splits text into lines: CR LF ends a line, and so does a lone LF; a final
// line without an end counts. At most maxLines lines (0 = all).
std::vector<std::string> SplitLines(std::string_view text, size_t maxLines = 0);

// Appends bytes (normally one line with its CR LF) in one write under an
// exclusive lock on the whole file (support/file_lock.h: the fcntl lock a
// board's tools take too); creates the file when missing. Trapped failure
// on error.
void AppendLocked(std::string_view name, std::string_view bytes);
// As AppendLocked, but writes header first when the file is new or empty,
// inside the same lock, so two nodes never both write the header.
void AppendLockedWithHeader(std::string_view name, std::string_view header,
                            std::string_view bytes);

// Replaces the file's content in one step: writes a temporary file in the same
// directory, flushes it, renames it over the old one; the old permissions are
// kept. A symbolic link is followed: the file it points to is replaced (the
// temporary file beside that one) and the link stays. The temporary file has
// one fixed name per file (".NAME.new"), so an interrupted replace leaves at
// most one behind and the next replace removes it. On any failure the old
// file is untouched and a trapped failure is raised.
void ReplaceFileAtomically(std::string_view name, std::string_view content);

// Deletes the file; false when it could not be deleted.
bool RemoveFile(std::string_view name);

// Size in bytes, or -1 when it cannot be read.
int64_t FileSize(std::string_view name);

// The error number for a system error met on a resolved path: a missing file
// is "File not found", a missing directory on the way "Path not found".
ErrorNumber ErrorNumberForPath(int err, std::string_view resolvedPath);
// Raises the trapped failure for a system error met on a resolved path; the
// failure names the path and the system's reason (PathProblem).
[[noreturn]] void FailForPath(int err, std::string_view resolvedPath);
// "PATH: " and the system's reason for err (nothing after the colon and
// blank for 0, for the caller to add its own); an empty path shows as "".
std::string PathProblem(std::string_view path, int err);

}  // namespace door
