// Showing files to the caller: raw ANSI screens and paged text. The
// options forms are the kit's public ones (kivo/files.h); these positional
// forms are what they come to.
#pragma once

#include <cstdint>
#include <string>

#include "kivo/files.h"

namespace door {

// Sends a prepared screen byte for byte, 256 bytes at a time, to the caller
// and the local screen; a SAUCE record at its end (support/sauce_record.h)
// is not sent. name is trimmed of blanks in the caller's variable.
// endMode 1: PressEnter afterwards; 2: wait for a key; other: return.
// interruptible 1: Q, X or a blank from the caller, or any local key, stops
// it between blocks. A file that cannot be opened gives "File not found!".
void ShowRawFile(std::string& name, int16_t endMode, int16_t interruptible);
// Shows a text file line by line with MorePrompt after every 21 lines; a
// file that moves the cursor is sent in one piece. name is trimmed as above.
// pauseAtEnd 1: PressEnter afterwards. mode 1: clear the screen first; 2:
// each line placed with ColorPrint; other: home the cursor, lines as they are.
void ShowFile(std::string& name, int16_t pauseAtEnd, int16_t mode);

}  // namespace door
