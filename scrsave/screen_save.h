// Copies the local text screen.
#pragma once

#include <array>
#include <cstdint>

namespace door {

using SavedScreen = std::array<uint16_t, 2000>;  // low byte char, high byte attr

void ScreenSave(SavedScreen& buffer, int16_t page, int16_t fast);

}  // namespace door
