// Showing files to the caller: raw ANSI screens and paged text.
#pragma once

#include <cstdint>
#include <string>

namespace door {

void ShowRawFile(std::string& name, int16_t endMode, int16_t interruptible);
void ShowFile(std::string& name, int16_t pauseAtEnd, int16_t mode);

}  // namespace door
