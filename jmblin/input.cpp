// Caller input: GetInput, the door's one wait and its heartbeat.
#include "jmblin/input.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "display/color_print.h"
#include "display/fan_out.h"
#include "display/status_line.h"
#include "jmblin/sysop_keys.h"
#include "jmblin/time_watch.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr int kMaxWrappedLines = 20;
constexpr int16_t kWrapColumn = 80;
constexpr int32_t kStatusRefreshSeconds = 30;
// An answer without a limit is still never longer than the longest limit a
// caller can ask for (maxLen is 16-bit), so a caller who never presses
// ENTER costs bounded memory: past it each character gets the bell.
constexpr int64_t kLongestAnswer = INT16_MAX;

constexpr int kEnter = 13;
constexpr int kLastControl = 31;
constexpr int kLastAscii = 127;

// The erase key: the PC's backspace sends 8, but telnet, PuTTY, xterm and
// the Linux console send DEL for it, and nobody types DEL as a character.
bool IsEraseKey(int key) { return key == kBackspaceByte || key == kDeleteByte; }

// How one pass of the loop ended.
enum class Outcome {
  GoOn,          // nothing decided: next pass
  Finish,        // the answer is complete: line break, wrapped lines joined
  Return,        // return at once with ds.lastInput as it is
  ReturnSoFar,   // return at once with the text typed so far (carrier gone)
};

// The working state of one call. Kept per call so that a nested GetInput
// (a chat line read from inside the sysop keys) leaves the outer one intact.
struct InputCall {
  int16_t maxLen = 0;
  int64_t timeout = 0;  // seconds, already made positive; 0 = never
  int16_t echoFg = 0, echoBg = 0;
  int16_t autoReturn = 0;
  int16_t echo = 0;
  bool suppressNewline = false;

  int32_t startSecond = 0;
  int16_t entryCol = 1;
  std::array<std::string, kMaxWrappedLines> wrapped;
  int wrappedCount = 0;
  int64_t wrappedTotal = 0;
  bool statusLatch = false;
  bool foundInput = false;  // this pass saw a caller byte or a local key
};

struct CursorWord {
  uint16_t code;
  const char* word;
};

// The caller's cursor keys in cursorKeyMode 1. A caller's key is one
// character, so H, P, K and M (the characters of the scan codes) stand for
// them beside the local extended keys.
constexpr CursorWord kCursorWords[] = {
    {scan::KeyCodeOf(scan::kUp), "UP"},       {scan::kUp, "UP"},
    {scan::KeyCodeOf(scan::kDown), "DOWN"},   {scan::kDown, "DOWN"},
    {scan::KeyCodeOf(scan::kLeft), "LEFT"},   {scan::kLeft, "LEFT"},
    {scan::KeyCodeOf(scan::kRight), "RIGHT"}, {scan::kRight, "RIGHT"},
};

const char* CursorWordFor(uint16_t code) {
  for (const CursorWord& entry : kCursorWords)
    if (entry.code == code) return entry.word;
  return nullptr;
}

int64_t AnswerLength(const InputCall& call) {
  return static_cast<int64_t>(ds.lastInput.size()) + call.wrappedTotal;
}

// The status line and the time left, once in every 30-second boundary.
void RefreshStatusAtBoundary(InputCall& call, int32_t now) {
  if (now % kStatusRefreshSeconds != 0) {
    call.statusLatch = false;
    return;
  }
  if (call.statusLatch) return;
  StatusLine();
  call.statusLatch = true;
}

// A cursor word is the whole answer: the text typed before it, wrapped
// lines included, is dropped, so the answer never runs past maxLen.
void AnswerWithWord(InputCall& call, const char* word) {
  for (int i = 0; i < call.wrappedCount; ++i) call.wrapped[i].clear();
  call.wrappedCount = 0;
  call.wrappedTotal = 0;
  if (word != nullptr) ds.lastInput = word;
}

void JoinWrappedLines(InputCall& call) {
  if (call.wrappedCount == 0) return;
  std::string answer;
  for (int i = 0; i < call.wrappedCount; ++i) answer += call.wrapped[i];
  answer += ds.lastInput;
  ds.lastInput = std::move(answer);
  call.wrappedCount = 0;
  call.wrappedTotal = 0;
}

// Takes back the last echoed character on both screens.
void EraseEchoedCharacter() {
  if (MirrorGetsCopy()) {
    LocalBackspace(ds.cursorRow, ds.cursorCol);
  } else if (ds.cursorCol > 1) {
    // Without the mirror the tracked cursor still follows the caller's.
    --ds.cursorCol;
  }
  ToCaller("\b \b");
}

// The last wrapped line becomes the line being edited again, with the
// cursor at its end on the row above.
void ReopenWrappedLine(InputCall& call) {
  const std::string& line = call.wrapped[call.wrappedCount - 1];
  ds.lastInput = line;
  const int16_t start = call.wrappedCount == 1 ? call.entryCol : int16_t{1};
  ds.cursorCol = static_cast<int16_t>(static_cast<int>(line.size()) + start);
  ds.cursorRow = static_cast<int16_t>(ds.cursorRow - 1);
  ColorPrint("", {.fg = 15, .row = ds.cursorRow, .col = ds.cursorCol});
  call.wrapped[--call.wrappedCount].clear();
  call.wrappedTotal = 0;
  for (int i = 0; i < call.wrappedCount; ++i)
    call.wrappedTotal += static_cast<int64_t>(call.wrapped[i].size());
}

void Backspace(InputCall& call) {
  if (!ds.lastInput.empty()) {
    // With echo off nothing was shown, so nothing is erased.
    if (call.echo == 1) EraseEchoedCharacter();
    ds.lastInput.pop_back();
    LocalGotoXY(ds.cursorRow, ds.cursorCol);
  }
  if (ds.lastInput.empty() && call.wrappedCount > 0) ReopenWrappedLine(call);
}

// At column 80 the last word of the line moves to the next line. Past the
// line table's 20 lines the line simply goes on unwrapped.
void WrapLastWord(InputCall& call) {
  if (call.echo != 1 || ds.cursorCol < kWrapColumn) return;
  if (call.wrappedCount >= kMaxWrappedLines) return;
  const size_t blank = ds.lastInput.rfind(' ');
  if (blank == std::string::npos) return;

  std::string tail = ds.lastInput.substr(blank + 1);
  call.wrapped[call.wrappedCount++] = ds.lastInput.substr(0, blank + 1);
  call.wrappedTotal += static_cast<int64_t>(blank + 1);
  const int back = static_cast<int>(tail.size());
  ds.cursorCol = static_cast<int16_t>(ds.cursorCol > back ? ds.cursorCol - back : 1);

  ds.rawOutput = 1;
  ColorPrint(std::string(tail.size(), ' '), {.fg = call.echoFg, .bg = call.echoBg, .row = ds.cursorRow, .col = ds.cursorCol, .newline = true});
  ds.rawOutput = 1;
  ColorPrint(std::string_view(tail), {.fg = call.echoFg, .bg = call.echoBg});
  ds.lastInput = std::move(tail);
}

// A printable character from the caller or the local keyboard.
Outcome TypeCharacter(InputCall& call, int remote, int localChar) {
  if (ds.allowHighAscii == 0 && (remote > kLastAscii || localChar > kLastAscii))
    return Outcome::GoOn;
  ds.lastActivity = SteadySeconds();
  ds.rawOutput = 1;
  const int64_t length = AnswerLength(call);
  if ((call.maxLen > 0 && length >= call.maxLen && call.autoReturn == 0) ||
      length >= kLongestAnswer) {
    ColorPrint("", {.fg = 15, .beep = true});  // the bell: the line is full
    return Outcome::GoOn;
  }
  // A local control or extended key in the same pass does not displace the
  // caller's character: only a printable local key is taken first.
  const char ch = static_cast<char>(localChar > kLastControl ? localChar : remote);
  if (call.echo == 1)
    ColorPrint(std::string_view(&ch, 1), {.fg = call.echoFg, .bg = call.echoBg});
  ds.rawOutput = 0;
  ds.lastInput += ch;
  WrapLastWord(call);
  if (call.maxLen > 0 && AnswerLength(call) >= call.maxLen && call.autoReturn == 1)
    return Outcome::Finish;
  return Outcome::GoOn;
}

// One pass of the loop: the watch, one caller byte, one local key.
Outcome Pass(InputCall& call) {
  CheckTime(ds.lastActivity);
  const int32_t now = SecondsOfDay();
  RefreshStatusAtBoundary(call, now);
  if (ds.localMode == 0 && SerialCarrierLost() != 0) CheckCarrier();

  int remote = 0;
  call.foundInput = false;
  if (ds.localMode == 0) {
    remote = SerialRead();
    call.foundInput = remote != 0;
    // A FOSSIL driver's own traffic may show up as "*": never part of an answer.
    if (ds.useFossil == 1 && remote == '*') remote = 0;
  }
  if (ds.exitOnCarrierLoss == 0 && ds.carrierLost == 1) return Outcome::ReturnSoFar;

  const std::string local = LocalReadKey();
  if (!local.empty()) call.foundInput = true;
  // Extended keys start with NUL, so they are never characters.
  const int localChar = local.empty() ? 0 : static_cast<uint8_t>(local[0]);

  if (ds.cursorKeyMode == 1) {
    if (const char* word = CursorWordFor(static_cast<uint16_t>(remote))) {
      AnswerWithWord(call, word);
      return Outcome::Finish;
    }
  }
  if (IsEraseKey(remote) || IsEraseKey(localChar)) {
    Backspace(call);
  } else if (remote == kEnter || localChar == kEnter) {
    return Outcome::Finish;
  } else if (remote > kLastControl || localChar > kLastControl) {
    if (TypeCharacter(call, remote, localChar) == Outcome::Finish) return Outcome::Finish;
  }

  if (!local.empty()) {
    ds.lastActivity = SteadySeconds();
    switch (SysopKey(KeyCode(local))) {
      case SysopKeyResult::Finish:
        // The sysop keys finish only with a cursor word in ds.lastInput.
        AnswerWithWord(call, nullptr);
        return Outcome::Finish;
      case SysopKeyResult::Return:
        return Outcome::Return;
      case SysopKeyResult::Resumed:
        // The chat or shell was no wait for this answer.
        call.startSecond = SteadySeconds();
        break;
      case SysopKeyResult::Nothing:
        break;
    }
  }

  if (call.timeout != 0 && SecondsSinceStamp(call.startSecond) > call.timeout) {
    ds.lastInput = "-1";
    return Outcome::Return;
  }
  return Outcome::GoOn;
}

void FinishNormally(InputCall& call) {
  if (!call.suppressNewline) NewLines(1);
  JoinWrappedLines(call);
}

}  // namespace

void GetInput(int16_t maxLen, int32_t timeout, int16_t echoFg, int16_t echoBg,
              int16_t autoReturn, std::string_view prompt, int16_t promptFg, int16_t promptBg,
              int16_t promptRow, int16_t promptCol, int16_t echo) {
  LocalShowCursor(true);
  TrapScope scope(loc::kGetInput);
  ds.lastInput.clear();
  ds.lastActivity = SteadySeconds();

  InputCall call;
  call.maxLen = maxLen;
  call.timeout = timeout < 0 ? -static_cast<int64_t>(timeout) : timeout;
  call.echoFg = echoFg;
  call.echoBg = echoBg;
  call.autoReturn = autoReturn;
  call.echo = echo;
  // The continue prompts' one-shot flag belongs to this call; taken here, a
  // nested call (a chat line) cannot use it up, and an answer that returns
  // early (time-out, carrier) cannot leave it behind for an unrelated prompt.
  call.suppressNewline = ds.suppressInputNewline == 1;
  ds.suppressInputNewline = 0;
  call.startSecond = SteadySeconds();
  call.entryCol = ds.cursorCol;

  ColorPrint(prompt, {.fg = promptFg, .bg = promptBg, .row = promptRow, .col = promptCol, .spans = true});

  for (;;) {
    CarrierStepBoundary();
    switch (Pass(call)) {
      case Outcome::Finish:
        FinishNormally(call);
        return;
      case Outcome::Return:
        return;
      case Outcome::ReturnSoFar:
        JoinWrappedLines(call);
        return;
      case Outcome::GoOn:
        break;
    }
    if (!call.foundInput) WaitForInputOrNextSecond();
  }
}

const std::string& GetInput(const InputOptions& o) {
  GetInput(o.maxLen, o.timeout, o.echoFg, o.echoBg, o.autoReturn, o.prompt, o.promptFg,
           o.promptBg, o.promptRow, o.promptCol, o.echo);
  return ds.lastInput;
}

void FlushInput(int16_t mode) {
  if (mode != 2) SerialPurge();
  if (mode != 1) FlushLocalKeys();
}

void FlushInput(PendingKeys which) { FlushInput(static_cast<int16_t>(which)); }

uint16_t KeyCode(std::string_view key) {
  TrapScope scope(loc::kKeyCode);
  if (key.empty()) return 0;
  const auto low = static_cast<uint16_t>(static_cast<uint8_t>(key[0]));
  const auto high = static_cast<uint16_t>(key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0);
  return static_cast<uint16_t>(low | (high << 8));
}

void WaitForInputOrNextSecond() {
  int ms = 1000 - TheClock().Now().millisecond;
  const int keyMs = LocalKeyTimeoutMs();
  if (keyMs >= 0 && keyMs < ms) ms = keyMs;
  if (ms < 1) ms = 1;
  LocalRefresh();
  SerialWaitInput(LocalKeyFd(), ms);
}

}  // namespace door
