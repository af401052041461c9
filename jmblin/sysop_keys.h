// The sysop's local keys during an input wait.
#pragma once

#include <cstdint>

namespace door {

enum class SysopKeyResult {
  Nothing,  // the input goes on
  Finish,   // the input finishes normally with ds.lastInput as the answer
  Return,   // the input returns at once with ds.lastInput (ESC in a chat)
};

SysopKeyResult SysopKey(uint16_t code);

}  // namespace door
