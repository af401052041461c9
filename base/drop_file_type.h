// The drop-file formats by number: the kit's public enumeration. What each
// format is and how it is read and written is in the drop-file registry
// (dropfile/drop_registry.h).
#pragma once

#include "kivo/drop_file_type.h"

namespace door {

// The PCBOARD.SYS family: PCBOARD.SYS and USERS.SYS, the two formats that
// carry the sysop's next-call mark (which the status line shows and Alt-N
// and Alt-X set). It is the type numbers' own fact, so every layer above the
// record of the call can ask it without the drop-file registry.
constexpr bool IsPcboardFamily(DropFileType type) {
  return type == DropFileType::PcboardSys || type == DropFileType::UsersSys;
}

}  // namespace door
