/*
 * Holds the one call record, reset by assignment so references stay valid.
 */
#include "base/door_state.h"

namespace door {

DoorState ds;

void ResetDoorState() { ds = DoorState{}; }

}  // namespace door
