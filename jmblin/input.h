// Caller input: the one place where the door waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// Answer in ds.lastInput.
void GetInput(int16_t maxLen, int32_t timeout, int16_t echoFg, int16_t echoBg,
              int16_t autoReturn, std::string_view prompt, int16_t promptFg, int16_t promptBg,
              int16_t promptRow, int16_t promptCol, int16_t echo);
// 1 link, 2 local keyboard, other both.
void FlushInput(int16_t mode);
// First character low byte, second high byte.
uint16_t KeyCode(std::string_view key);

}  // namespace door
