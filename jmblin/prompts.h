// The two continue prompts on row 23: the kit's public PressEnter and
// MorePrompt (kivo/input.h).
#pragma once

#include "kivo/input.h"
