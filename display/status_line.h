// The sysop's status rows 24 and 25, which show the time accounting
// (base/time_accounting.h) brought up to date.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/time_accounting.h"
#include "kivo/timing.h"

namespace door {

// StatusLine (kivo/timing.h): time accounting, then the two status rows
// (when the mirror is on and the status line is not switched off). Every
// text is clipped at column 80. Minutes used and left occupy columns 70-73
// at most: values above 9999 read 9999 and values below -999 read -999.

// The pieces the key help (which shares rows 24 and 25) draws with: text on
// a status row from col on, clipped at column 80, returning the column after
// it; the node number in its own colours at row 24, column 1, returning the
// column after it.
int PutStatusText(int row, int col, std::string_view text, uint8_t attr);
int PutStatusNode();

}  // namespace door
