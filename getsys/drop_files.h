// Drop files: the shared rules and the readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace door {

// Numeric value of a text: leading blanks skipped, optional sign, the number
// up to the first character that cannot continue it, rounded to the nearest
// integer; no number gives 0. A value that does not fit the field is a
// trapped failure (error 6, Overflow).
double NumericValue(std::string_view text);
int16_t NumericValue16(std::string_view text);
int32_t NumericValue32(std::string_view text);

// Format chosen by the end of an upper-cased path: the dropFileType it
// reads, or 0 when no test holds.
int16_t DropFileTypeForPath(std::string_view upperPath);

// Shows "Error reading System File!!" and ends through DoorError(53,
// location) when the file cannot be opened.
void CheckDropFile(const std::string& path, int16_t location);

// Reads up to count lines (CR LF or a lone LF end a line); missing lines are
// empty; blanks trimmed unless trim is false. A read failure is trapped.
std::vector<std::string> ReadDropLines(const std::string& path, size_t count, bool trim = true);

// comPort from a port name ("COM1:" gives 1); an unusable port makes the
// call local (comPort 0, localMode 1, connectSpeed "LOCAL").
void SetPortFromName(std::string_view name);
// loginMinute from loginTime (hh:mm).
void SetLoginMinuteFromTime();
// loginTime := hh:mm of now, loginMinute from it.
void SetLoginTimeToNow();

// The readers, one per format; each sets dropFileType first.
void ReadDoorSys();
void ReadPcboardSys();
void ReadUsersSys();
void ReadCallinfoBbs();
void ReadDorinfoDef();
void ReadSfdoorsDat();
void ReadUserinfoDat();
void ReadGtuserBbs();
void ReadTribbsSys();

}  // namespace door
