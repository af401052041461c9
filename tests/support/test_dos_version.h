// A DOS version of the test's choosing, for the start-up's refusal of DOS
// below 3.
#pragma once

#include <cstdint>

namespace door {

// DosVersion answers major (minor 0) from now on; 0 puts back the platform's
// answer.
void SetDosVersionForTest(int16_t major);

}  // namespace door
