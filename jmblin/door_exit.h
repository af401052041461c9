// The single way out of the door.
#pragma once

#include <string_view>

#include "kivo/program.h"

namespace door {

// "Y" normal end with goodbye texts, "N" quiet end, "G" log-off; case does
// not matter, any other answer is "N". Never returns: unwinds to main with
// the exit code. A second entry while a shutdown runs (the carrier-loss
// check at one of its step boundaries) switches the carrier-loss event off
// and finishes the shutdown without writing the drop file a second time.
// A writer that fails is a trapped failure; the later steps do not run.
// The kit's DoorExit(ExitAnswer) (kivo/program.h) comes to this one.
[[noreturn]] void DoorExit(std::string_view answer);

}  // namespace door
