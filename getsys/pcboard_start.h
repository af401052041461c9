// The start that the two readers of the PCBOARD.SYS family share.
#pragma once

#include <cstdint>
#include <string>

#include "support/failure.h"

namespace door {

// Under the reader's trap: record 1 of pcboardSys into its buffer and the
// fields that dropFileType reads from it. A blank connect speed means the
// BBS wrote no caller: the program ends at once, exit code 0, without a
// message and without writing anything back. Then PCBOARD.DAT at
// loc::kPcboardDat, and record userRecord of the users file into its buffer
// at usersFileLocation (ErrorNumber::BadRecordNumber for a record number
// below 1, ErrorNumber::InputPastEnd for a users file that ends before it).
void ReadPcboardStart(TrapScope& trap, const std::string& pcboardSys, int16_t usersFileLocation);

}  // namespace door
