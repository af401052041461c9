// Clear to the end of a line on both screens: the kit's public ClearToEol
// (kivo/output.h). A connected caller's tracked cursor ends at (row, col).
#pragma once

#include "kivo/output.h"
