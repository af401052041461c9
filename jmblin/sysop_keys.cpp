// The sysop's local keys during an input wait, as a table of key codes.
#include "jmblin/sysop_keys.h"

#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "console/scan_codes.h"

namespace door {

namespace {

constexpr uint16_t kEscKey = 27;
constexpr uint16_t kUpKey = scan::KeyCodeOf(scan::kUp);
constexpr uint16_t kDownKey = scan::KeyCodeOf(scan::kDown);
constexpr uint16_t kLeftKey = scan::KeyCodeOf(scan::kLeft);
constexpr uint16_t kRightKey = scan::KeyCodeOf(scan::kRight);

// ESC ends a chat line: GetInput returns the ESC character at once.
SysopKeyResult EndChatLine() {
  if (ds.chatActive != 1) return SysopKeyResult::Nothing;
  ds.lastInput = std::string(kEsc);
  return SysopKeyResult::Return;
}

// In cursorKeyMode 1 a cursor key is the answer itself.
SysopKeyResult CursorAnswer(const char* word) {
  if (ds.cursorKeyMode != 1) return SysopKeyResult::Nothing;
  ds.lastInput = word;
  return SysopKeyResult::Finish;
}

SysopKeyResult UpKey() { return CursorAnswer("UP"); }
SysopKeyResult DownKey() { return CursorAnswer("DOWN"); }
SysopKeyResult LeftKey() { return CursorAnswer("LEFT"); }
SysopKeyResult RightKey() { return CursorAnswer("RIGHT"); }

struct SysopKeyRow {
  uint16_t code;
  SysopKeyResult (*handler)();
};

// One row per key the sysop can press; a code not listed does nothing.
constexpr SysopKeyRow kSysopKeys[] = {
    {kEscKey, EndChatLine}, {kUpKey, UpKey},       {kDownKey, DownKey},
    {kLeftKey, LeftKey},    {kRightKey, RightKey},
};

}  // namespace

SysopKeyResult SysopKey(uint16_t code) {
  for (const SysopKeyRow& row : kSysopKeys)
    if (row.code == code) return row.handler();
  return SysopKeyResult::Nothing;
}

}  // namespace door
