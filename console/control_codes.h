// The control characters the door reads and writes by name, defined once:
// each as its byte, and ESC also as the one-character text that escape
// sequences are built from.
#pragma once

#include <cstdint>

namespace door {

inline constexpr uint8_t kEscByte = 0x1B;
inline constexpr uint8_t kBackspaceByte = 0x08;  // the PC's backspace key
inline constexpr uint8_t kDeleteByte = 0x7F;     // what most terminals send for it
inline constexpr const char* kEsc = "\x1b";

}  // namespace door
