// The single way out of the door.
#pragma once

#include <string_view>

namespace door {

// "Y" normal end with goodbye texts, "N" quiet end, "G" log-off; case does
// not matter. Never returns: unwinds to main with the exit code.
[[noreturn]] void DoorExit(std::string_view answer);

}  // namespace door
