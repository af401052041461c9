// The one record of the current call, shared by the whole door.
//
// The record itself is the kit's public one (kivo/door_state.h); the shared
// text constants and the reset are the framework's own.
#pragma once

#include "console/control_codes.h"
#include "kivo/door_state.h"

namespace door {

inline constexpr const char* kCrLf = "\r\n";
inline constexpr const char* kBlank = " ";

// Start from a fresh record (program start; every test).
void ResetDoorState();

}  // namespace door
