// The door's top-ten bulletin: the kit's public TopTenList (kivo/files.h).
#pragma once

#include "kivo/files.h"
