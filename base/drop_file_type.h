// The drop-file formats by number: the kit's public enumeration. What each
// format is and how it is read and written is in the drop-file registry
// (dropfile/drop_registry.h).
#pragma once

#include "kivo/drop_file_type.h"
