// Time limit, inactivity and carrier watch.
#pragma once

#include <cstdint>

namespace door {

// Ends the call when the caller has been idle longer than inactivityLimit
// (below 60 it becomes 300) or less than 2 minutes are left; otherwise puts
// the local cursor back and, while the caller is idle 50-55 or 110-115 s on
// a call that is not a local stay, closes and reopens the port. Idle time
// counts on the steady clock (SteadySeconds), across midnight and clock
// steps alike. A lastActivity the steady clock cannot have given (below 1,
// ahead of it, or from before the door's start) is set to now.
void CheckTime(int32_t& lastActivity);
// The carrier-loss handler. With exitOnCarrierLoss 0 the door goes on as a
// local call (carrierLost 1, link closed) and it returns; otherwise it
// switches the event off and ends the door quietly through DoorExit("N").
void CheckCarrier();

}  // namespace door
