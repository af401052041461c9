// The sysop's local keys during an input wait, as one table of key codes.
#include "jmblin/sysop_keys.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "console/scan_codes.h"
#include "display/fan_out.h"
#include "display/status_line.h"
#include "base/drop_file_type.h"
#include "jmblin/door_exit.h"
#include "jmblin/local_mirror.h"
#include "jmblin/sysop_chat.h"
#include "jmblin/sysop_help.h"
#include "jmblin/sysop_shell.h"

namespace door {

namespace {

constexpr int kTimeStep = 5;  // minutes per press of a time key

// The node marks of Alt-N and Alt-X live in the PCBOARD.SYS family's
// records only.
bool PcboardFamilyCall() { return IsPcboardFamily(ds.dropFileType); }

// Drop-file flags toggle between -1 and 0; any value but -1 counts as off.
int16_t Toggled(int16_t flag) { return flag == -1 ? int16_t{0} : int16_t{-1}; }

// A time key: minutes taken (positive) or given (negative). Held at the
// 16-bit limits, so that giving time can never wrap into taking it.
SysopKeyResult MoveTime(int minutes) {
  ds.timeAdjust = static_cast<int16_t>(std::clamp(ds.timeAdjust + minutes, -32768, 32767));
  StatusLine();
  return SysopKeyResult::Nothing;
}

SysopKeyResult MoveLevel(int32_t by) {
  const int64_t level = static_cast<int64_t>(ds.securityLevel) + by;
  ds.securityLevel = static_cast<int32_t>(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX));
  StatusLine();
  return SysopKeyResult::Nothing;
}

// In cursorKeyMode 1 a cursor key is the answer itself.
SysopKeyResult CursorAnswer(const char* word) {
  ds.lastInput = word;
  return SysopKeyResult::Finish;
}

bool CursorMode() { return ds.cursorKeyMode == 1; }

SysopKeyResult Up() { return CursorMode() ? CursorAnswer("UP") : MoveTime(-kTimeStep); }
SysopKeyResult Down() { return CursorMode() ? CursorAnswer("DOWN") : MoveTime(kTimeStep); }
SysopKeyResult Left() { return CursorMode() ? CursorAnswer("LEFT") : MoveLevel(-1); }
SysopKeyResult Right() { return CursorMode() ? CursorAnswer("RIGHT") : MoveLevel(1); }

// With the cursor keys taken as answers, the editing keys move time and level.
SysopKeyResult PgUp() { return CursorMode() ? MoveTime(-kTimeStep) : SysopKeyResult::Nothing; }
SysopKeyResult PgDn() { return CursorMode() ? MoveTime(kTimeStep) : SysopKeyResult::Nothing; }
SysopKeyResult Ins() { return CursorMode() ? MoveLevel(1) : SysopKeyResult::Nothing; }
SysopKeyResult Del() { return CursorMode() ? MoveLevel(-1) : SysopKeyResult::Nothing; }

// ESC ends a chat: GetInput returns the ESC character at once.
SysopKeyResult EndChat() {
  if (ds.chatActive != 1) return SysopKeyResult::Nothing;
  ds.lastInput = std::string(kEsc);
  return SysopKeyResult::Return;
}

SysopKeyResult Help() {
  SysopHelp();
  return SysopKeyResult::Nothing;
}

// F3, F4 and F7 toggle a flag and always leave the help showing it.
SysopKeyResult ToggleAndShowHelp(int16_t& flag) {
  flag = Toggled(flag);
  ds.helpShown = 0;
  SysopHelp();
  return SysopKeyResult::Nothing;
}

SysopKeyResult Printer() { return ToggleAndShowHelp(ds.printerOn); }
SysopKeyResult PageBell() { return ToggleAndShowHelp(ds.pageBell); }
SysopKeyResult CallerAlarm() { return ToggleAndShowHelp(ds.callerAlarm); }

SysopKeyResult Shell() {
  SysopShell();
  return SysopKeyResult::Resumed;
}

[[noreturn]] SysopKeyResult Dump() { DoorExit("Y"); }

SysopKeyResult Mirror() {
  ToggleLocalMirror();
  return SysopKeyResult::Nothing;
}

SysopKeyResult Chat() {
  if (ds.chatActive != 0) return SysopKeyResult::Nothing;
  SysopChat();
  return SysopKeyResult::Resumed;
}

// Alt-N and Alt-X: the mark is set, or taken off when it is already there.
SysopKeyResult ToggleNodeMark(const char* mark) {
  if (!PcboardFamilyCall()) return SysopKeyResult::Nothing;
  ds.sysopNextFlag = ds.sysopNextFlag == mark ? " " : mark;
  if (MirrorGetsCopy()) StatusLine();
  return SysopKeyResult::Nothing;
}

SysopKeyResult NextCaller() { return ToggleNodeMark("N"); }
SysopKeyResult DosAfterCall() { return ToggleNodeMark("X"); }

struct SysopKeyRow {
  uint16_t code;
  SysopKeyResult (*action)();
};

// One row per key the sysop can press; a code not listed does nothing.
// Each action checks its own condition (cursorKeyMode, a chat, the family).
constexpr SysopKeyRow kSysopKeys[] = {
    {key::kUp, Up},          {key::kDown, Down},         {key::kLeft, Left},
    {key::kRight, Right},    {key::kPgUp, PgUp},         {key::kPgDn, PgDn},
    {key::kIns, Ins},        {key::kDel, Del},           {key::kEsc, EndChat},
    {key::kHome, Help},      {key::kF3, Printer},        {key::kF4, PageBell},
    {key::kF5, Shell},       {key::kF7, CallerAlarm},    {key::kF8, Dump},
    {key::kF9, Mirror},      {key::kF10, Chat},          {key::kAltX, DosAfterCall},
    {key::kAltN, NextCaller},
};

}  // namespace

SysopKeyResult SysopKey(uint16_t code) {
  for (const SysopKeyRow& row : kSysopKeys)
    if (row.code == code) return row.action();
  return SysopKeyResult::Nothing;
}

}  // namespace door
