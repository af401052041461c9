// The sysop's local keys during an input wait.
#pragma once

#include <cstdint>

namespace door {

enum class SysopKeyResult {
  Nothing,  // the input goes on
  Finish,   // the input finishes normally with ds.lastInput as the answer
  Return,   // the input returns at once with ds.lastInput (ESC in a chat)
  Resumed,  // a chat or shell took the screen and gave it back: the input
            // goes on, its time-out counted afresh
};

// Acts on the key code (KeyCode of a local key, or of a key a remote sysop
// console sends) as the sysop's command: time and level, the flags, the
// local mirror, the key help, chat, shell, or the end of the call. May end
// the door.
SysopKeyResult SysopKey(uint16_t code);

}  // namespace door
