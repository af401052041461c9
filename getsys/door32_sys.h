// DOOR32.SYS: the drop file of boards that hand a door a telnet socket (or
// a serial port, or nothing for a local call). Eleven lines; the BBS never
// reads it back, so the door never writes it.
#pragma once

#include <span>
#include <string>

namespace door {

inline constexpr size_t kDoor32SysLines = 11;

// Reads ds.dropFilePath under the trap at its own location; a file that
// cannot be opened ends through CheckDropFile (error 53), a number that does
// not fit its field in error 6 (Overflow).
void ReadDoor32Sys();

// Fills DoorState from the file's lines (trimmed; missing lines empty), as
// the reader does after reading them: the caller's fields, the link that
// comm type and handle name, and start-up's local defaults for what the
// format does not carry. A number that does not fit is a trapped failure.
void ReadDoor32SysLines(std::span<const std::string> lines);

}  // namespace door
