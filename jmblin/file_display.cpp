// Showing files to the caller: raw ANSI screens in blocks, text a page at a time.
#include "jmblin/file_display.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/fan_out.h"
#include "display/screen_ops.h"
#include "jmblin/input.h"
#include "jmblin/prompts.h"
#include "serial/serial.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/files.h"
#include "support/sauce_record.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr int64_t kRawBlock = 256;
constexpr int kLinesPerPage = 21;
constexpr int16_t kCallerRows = 23;
// An animation goes out in one piece; only a file far beyond any screen's
// size is handed to the link in pieces of this size, in order.
constexpr size_t kAnimationPiece = 64 * 1024;

void FileNotFound() {
  NewLines(1);
  ColorPrint("File not found!", {.fg = 12, .beep = true, .newline = true, .centre = true});
  Delay(2);
}

bool IsStopKey(int c) { return c == 'Q' || c == 'q' || c == 'X' || c == 'x' || c == ' '; }

// The local text window covers all 25 rows while a raw page is shown (a page
// may draw over the status rows) and goes back to rows 1-23 afterwards,
// also when the door ends in the middle of the page.
class WholeScreenWindow {
 public:
  WholeScreenWindow() { LocalSetWindow(1, 25); }
  ~WholeScreenWindow() { LocalSetWindow(1, kCallerRows); }
  WholeScreenWindow(const WholeScreenWindow&) = delete;
  WholeScreenWindow& operator=(const WholeScreenWindow&) = delete;
};

// The bytes of the file that make up its screen: a SAUCE record at the end
// (with its comment block and the Ctrl-Z before them) stays off both screens.
int64_t ScreenLength(SharedFile& file) {
  const ByteReader read = [&file](int64_t offset, size_t count) {
    return file.ReadAt(offset, count);
  };
  return FindSauce(file.size(), read).contentLength;
}

// Sends the first size bytes of the file block by block until their end or
// a stop key. Before each block the caller's line and the local keys are
// looked at in one poll, and only what it found ready is read.
void SendRawBlocks(SharedFile& file, int64_t size, int16_t interruptible) {
  int64_t position = 1;
  for (;;) {
    if (position > size) return;
    bool keysReady = true;
    if (ds.localMode == 0 && interruptible == 1) {
      const bool waiting = SerialLookBeside(LocalKeyFd(), keysReady);
      if (waiting && IsStopKey(SerialRead())) return;
    }
    // A local key is taken off the keyboard even when it cannot stop the page.
    if (!LocalReadKeyAfterLook(keysReady).empty() && interruptible == 1) return;

    int64_t count = kRawBlock;
    bool done = false;
    if (position + kRawBlock > size) {
      count = size - position + 1;
      done = true;
    }
    const std::string_view block = file.ReadAhead(position - 1, static_cast<size_t>(count));
    if (static_cast<int64_t>(block.size()) < count) done = true;  // the file shrank
    position += count;
    ToBoth(block);
    CarrierStepBoundary();
    if (done) return;
  }
}

// After a raw page: until a local key, Q, X or a blank from the caller.
void WaitForStopKey() {
  for (;;) {
    CarrierStepBoundary();
    bool found = false;
    if (ds.localMode == 0 && SerialWaiting() != 0) {
      found = true;
      if (IsStopKey(SerialRead())) return;
    }
    if (!LocalReadKey().empty()) return;
    // After a termination signal no wait lasts: with the link still up the
    // carrier check above ends the call, without one (a local run, or a
    // caller kept on locally) the page is over and the next step ends it.
    if (!found && SerialTerminationSignalled() && (ds.localMode != 0 || !SerialIsOpen())) return;
    if (!found) WaitForInputOrNextSecond();
  }
}

// ESC [A, [B, [C, [D or [S on the upper-cased line: the file moves the
// cursor and must go out whole. A count (ESC [2A) does not match.
bool MovesCursor(const std::string& line) {
  for (size_t esc = line.find('\x1b'); esc != std::string::npos;
       esc = line.find('\x1b', esc + 1)) {
    if (esc + 2 >= line.size() || line[esc + 1] != '[') continue;
    switch (line[esc + 2]) {
      case 'A': case 'a':
      case 'B': case 'b':
      case 'C': case 'c':
      case 'D': case 'd':
      case 'S': case 's':
        return true;
      default:
        break;
    }
  }
  return false;
}

bool IsAnimation(SharedFile& file) {
  std::string line;
  while (file.ReadLine(line))
    if (MovesCursor(line)) return true;
  return false;
}

// The whole file in one piece, its lines joined by CR LF so that the screen
// is drawn as the file was made; the caller's copy ends with a character 0,
// the local copy with a line break.
void SendAnimation(SharedFile& file) {
  std::string text;
  std::string line;
  int64_t lines = 0;
  while (file.ReadLine(line)) {
    if (lines > 0) text += kCrLf;
    text += line;
    ++lines;
    if (text.size() >= kAnimationPiece) {
      ToBoth(text);
      text.clear();
    }
  }
  ToMirror(text + kCrLf);
  ToCaller(text + std::string(1, '\0'));
  ds.cursorRow = static_cast<int16_t>(std::clamp<int64_t>(lines, 1, kCallerRows));
}

void ShowOneLine(std::string& line, int16_t mode) {
  if (mode == 2) {
    ColorPrint(line, {.fg = 15, .row = ds.cursorRow, .col = ds.cursorCol});
  } else {
    OnMirror([&line] {
      LocalColor(15, 0);
      LocalWrite(line + kCrLf);
    });
    ToCaller(line + std::string(1, '\0') + kCrLf);
  }
  ds.cursorRow = static_cast<int16_t>(std::min<int>(ds.cursorRow + 1, kCallerRows));
  ds.cursorCol = 1;
}

// Line by line with a MorePrompt after every 21 lines; E at the prompt stops.
void ShowLines(SharedFile& file, int16_t mode) {
  int lineCounter = 1;
  std::string line;
  while (file.ReadLine(line)) {
    ShowOneLine(line, mode);
    ++lineCounter;
    CarrierStepBoundary();
    if (lineCounter > kLinesPerPage) {
      MorePrompt();
      if (UpperCased(ds.lastInput) == "E") return;
      lineCounter = 1;
      ClearScreen(0);
    }
  }
}

// The start both displays share: the name is trimmed in the caller's
// variable, and a file that cannot be opened is answered with "File not
// found!" (false).
bool CanShow(std::string& name) {
  name = BlanksTrimmed(name);
  if (FileCanOpen(name) == 0) {
    FileNotFound();
    return false;
  }
  CarrierStepBoundary();
  return true;
}

}  // namespace

void ShowRawFile(std::string& name, int16_t endMode, int16_t interruptible) {
  // No checkpoints of its own: a failure here reports location 0, not the
  // location its caller had reached.
  TrapScope scope(loc::kNone);
  if (!CanShow(name)) return;
  bool opened = false;
  {
    const WholeScreenWindow window;
    SharedFile file(name);
    opened = file.ok();
    if (opened) SendRawBlocks(file, ScreenLength(file), interruptible);
  }
  // Gone or replaced by something unreadable since the test above.
  if (!opened) {
    FileNotFound();
    return;
  }
  CarrierStepBoundary();
  if (endMode == 1)
    PressEnter();
  else if (endMode == 2)
    WaitForStopKey();
}

void ShowFile(std::string& name, int16_t pauseAtEnd, int16_t mode) {
  TrapScope scope(loc::kShowFile);
  if (!CanShow(name)) return;
  if (mode == 1)
    ClearScreen(0);
  else
    ColorPrint("", {.fg = 15, .row = 1, .col = 1});
  CarrierStepBoundary();

  scope.At(loc::kShowFileScanOpen);
  SharedFile file(name);
  if (!file.ok()) {
    FileNotFound();
    return;
  }
  scope.At(loc::kShowFileScan);
  const bool animation = IsAnimation(file);
  CarrierStepBoundary();
  scope.At(loc::kShowFileDisplay);
  file.Rewind();
  if (animation)
    SendAnimation(file);
  else
    ShowLines(file, mode);
  file.Close();
  CarrierStepBoundary();
  if (pauseAtEnd == 1) PressEnter();
}

void ShowRawFile(std::string_view name, const RawFileOptions& options) {
  std::string copy(name);
  ShowRawFile(copy, static_cast<int16_t>(options.after), options.interruptible ? 1 : 0);
}

void ShowFile(std::string_view name, const TextFileOptions& options) {
  std::string copy(name);
  ShowFile(copy, options.pressEnterAtEnd ? 1 : 0, static_cast<int16_t>(options.layout));
}

}  // namespace door
