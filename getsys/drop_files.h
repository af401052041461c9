// Drop files: the shared rules and the readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace door {

// Numeric value of a text: leading blanks skipped, an optional sign, decimal
// digits with an optional point and fraction; the number ends at the first
// character that cannot continue it (there is no exponent: "8E1" is 8, as a
// data-bits line may read). The value is rounded to the nearest integer, a
// half to the even neighbour; text without a number gives 0.
//
// NumericValue gives the rounded value (plus or minus infinity beyond the
// 64-bit range) and never fails. NumericValue16 and NumericValue32 raise a
// trapped failure, ErrorNumber::Overflow, at the current location when the
// value does not fit the field.
double NumericValue(std::string_view text);
int16_t NumericValue16(std::string_view text);
int32_t NumericValue32(std::string_view text);

// No BBS writes a drop file near this size; anything larger is damaged or
// not a drop file, and is refused rather than read into memory.
constexpr int64_t kMaxDropFileBytes = int64_t{1} << 20;

// Returns when the file can be opened for reading and is a regular file
// (links followed) of at most kMaxDropFileBytes. Otherwise (a device, a
// FIFO, a directory, a larger file included) shows "Error
// reading System File!!" on the cleared local screen, waits up to 4 seconds
// (a local key ends the wait) and ends through DoorError with
// ErrorNumber::FileNotFound at location.
void CheckDropFile(const std::string& path, int16_t location);
// The same test and the file's whole text in one look-up of the name and
// one open, as a line-file reader wants it: the text of a file that passes,
// the same screen and the same end for one that does not.
std::string ReadCheckedDropFile(const std::string& path, int16_t location);

// Reads up to count lines of a regular file of at most kMaxDropFileBytes
// through the file-name layer (CR LF or a lone LF
// end a line; a Ctrl-Z after the last line ends a DOS text file, one with
// data after it is part of its line); lines the file lacks are
// empty, so the result always holds count lines. Blanks (spaces, not tabs)
// are trimmed at both ends unless trim is false. A file that cannot be read
// is a trapped failure with the matching error number. present, when
// given, receives how many of the count lines the file itself held.
std::vector<std::string> ReadDropLines(const std::string& path, size_t count, bool trim = true,
                                       size_t* present = nullptr);
// The lines ReadDropLines takes from a file's text.
std::vector<std::string> DropLinesOfText(std::string text, size_t count, bool trim = true,
                                         size_t* present = nullptr);

// comPort from a port name: the text after the first three characters
// ("COM1:" gives 1). A value outside 1-15, or no number, makes the call
// local: comPort 0, localMode 1, connectSpeed "LOCAL".
void SetPortFromName(std::string_view name);
// loginMinute from loginTime: the first two characters' value x 60 plus the
// last two characters' value (a shorter text uses what it has).
void SetLoginMinuteFromTime();
// loginTime := hh:mm of the clock now, loginMinute from it.
void SetLoginTimeToNow();

// The reader of GTUSER.BBS, the one drop file that is no table of lines:
// its one line holds the caller's fields between blanks. It sets
// dropFileType first and reads dropFilePath under the trap at
// loc::kGtuserBbsReader; comPort and nodeNumber must already hold the
// configuration file's values. A file that cannot be opened ends through
// CheckDropFile, a line without the blanks its parts need is
// ErrorNumber::IllegalFunctionCall. Every line file is read by ReadLineFile
// (getsys/line_file.h) through its registry row.
void ReadGtuserBbs();

}  // namespace door
