// Time limit, inactivity and carrier watch.
#pragma once

#include <cstdint>

namespace door {

void CheckTime(int32_t& lastActivity);
// Returns only when exitOnCarrierLoss is 0; otherwise ends the door.
void CheckCarrier();

}  // namespace door
