// The program-wide local console: one screen model, its interpreter, the
// keyboard and, when there is one, the view on the sysop's terminal.
#include "console/console.h"

#include <cerrno>

#include "console/shell_process.h"
#include "console/terminal_view.h"

namespace door {

namespace {

// The keys of a console without a keyboard: none ever come.
class NoKeys : public KeySource {
 public:
  std::string Poll() override { return ""; }
};

// The state behind the Local and Console calls. screen must stay declared before interpreter,
// which is constructed with a reference to it.
struct Console {
  ScreenModel screen;
  AnsiInterpreter interpreter{screen};
  NoKeys none;                      // a headless console has no keyboard
  std::unique_ptr<KeySource> keys;  // installed by the view, or through the seam
  bool keysFromView = false;
  std::unique_ptr<TerminalView> view;
  bool viewAllowed = false;
  int beeps = 0;
  ShellRunner shell;                  // installed by a test, else the terminal
  ScreenWatch* watch = nullptr;     // the node's console endpoint, when open

  // Falls back to the silent source, so callers can poll, wait or ask for a descriptor without a
  // null check.
  KeySource& Keys() { return keys ? *keys : static_cast<KeySource&>(none); }
};

Console& TheConsole() {
  static Console console;
  return console;
}

}  // namespace

ScreenModel& LocalScreen() { return TheConsole().screen; }

AnsiInterpreter& LocalInterpreter() { return TheConsole().interpreter; }

void LocalWrite(std::string_view bytes) { TheConsole().interpreter.Feed(bytes); }

void LocalGotoXY(int row, int col) { TheConsole().screen.MoveTo(row, col); }

// Packs a PC attribute byte: background in bits 4-6, foreground in bits 0-3, blink in bit 7.
// Foreground 30 on 1 gives 0x10 | 0x0E | 0x80 = 0x9E. A background above 7 loses its high bits, so
// it cannot set blink.
void LocalColor(int fg, int bg) {
  const int blink = fg >= 16 ? 0x80 : 0;
  LocalSetAttr(static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15) | blink));
}

void LocalSetAttr(uint8_t attr) { TheConsole().screen.SetAttr(attr); }

void LocalSetWindow(int top, int bottom) { TheConsole().screen.SetWindow(top, bottom); }

void LocalClearWindow() { TheConsole().screen.ClearWindow(); }

// ClearWindow covers just the current window, so the window is widened to all rows and put back
// afterwards. The colour is not put back: later text goes on in 7 on 0.
void LocalClearScreen() {
  ScreenModel& screen = TheConsole().screen;
  const int top = screen.windowTop();
  const int bottom = screen.windowBottom();
  LocalColor(7, 0);
  screen.SetWindow(1, ScreenModel::kRows);
  screen.ClearWindow();
  screen.SetWindow(top, bottom);
}

void LocalShowCursor(bool visible) { TheConsole().screen.SetCursorVisible(visible); }

void LocalBeep() {
  Console& c = TheConsole();
  ++c.beeps;
  if (c.view) c.view->Beep();
  if (c.watch) c.watch->Beep();
}

int LocalBeepCount() { return TheConsole().beeps; }

void LocalPutCell(int row, int col, uint8_t ch, uint8_t attr) {
  TheConsole().screen.Put(row, col, Cell{ch, attr});
}

std::string LocalReadKey() { return TheConsole().Keys().Poll(); }

std::string LocalReadKeyAfterLook(bool ready) { return TheConsole().Keys().PollAfterLook(ready); }

int LocalKeyFd() { return TheConsole().Keys().Fd(); }

int LocalKeyTimeoutMs() { return TheConsole().Keys().TimeoutMs(); }

// The write calls above change the model alone; their result becomes visible here, on the view and
// the watch independently.
void LocalRefresh() {
  Console& c = TheConsole();
  if (c.view) c.view->Draw(c.screen);
  if (c.watch) c.watch->Draw(c.screen);
}

void ConsoleUseWatch(ScreenWatch* watch) { TheConsole().watch = watch; }

bool ConsoleStartView(int linkFd) {
  Console& c = TheConsole();
  // A view already up is kept as it is: neither linkFd nor viewAllowed is looked at again.
  if (c.view) return true;
  if (!c.viewAllowed) return false;
  c.view = TerminalView::Open(linkFd);
  if (!c.view) return false;
  // Displaces a key source installed earlier. The new one owns the descriptor and closes it when
  // destroyed.
  c.keys = std::make_unique<TerminalKeys>(c.view->TakeKeyFd());
  c.keysFromView = true;
  c.view->Draw(c.screen);
  return true;
}

void ConsoleStopView() {
  Console& c = TheConsole();
  // Only keys that came with the view go with it; a source set through ConsoleUseKeys outlives the
  // view.
  if (c.keysFromView) {
    c.keys.reset();
    c.keysFromView = false;
  }
  c.view.reset();
}

bool ConsoleHasView() { return TheConsole().view != nullptr; }

void ConsoleAllowView(bool allowed) { TheConsole().viewAllowed = allowed; }

int ConsoleRunShell(const std::string& program, const std::function<void()>& watch,
                    const ShellStopCheck& stopping) {
  Console& c = TheConsole();
  // An installed runner comes before the view check, so it works on a headless console too.
  if (c.shell) return c.shell(program, watch, stopping);
  if (!c.view) return ENXIO;
  // Whatever happens while it runs, the view comes back.
  struct SteppedAside {
    TerminalView& view;
    explicit SteppedAside(TerminalView& v) : view(v) { view.Suspend(); }
    ~SteppedAside() { view.Resume(); }
  };
  int result = 0;
  {
    // The inner block ends before the Draw below, so the view has resumed by the time it is drawn
    // on. The destructor also covers an exception thrown by watch or stopping.
    SteppedAside aside(*c.view);
    result = RunOnTerminal(c.view->Fd(), program, watch, stopping);
  }
  c.view->Draw(c.screen);
  return result;
}

void ConsoleUseShell(ShellRunner runner) { TheConsole().shell = std::move(runner); }

// Takes ownership and destroys the previous source, even the view's own. Clearing the flag makes
// ConsoleStopView leave the new source alone.
void ConsoleUseKeys(std::unique_ptr<KeySource> keys) {
  Console& c = TheConsole();
  c.keys = std::move(keys);
  c.keysFromView = false;
}

void ConsoleReset() {
  Console& c = TheConsole();
  ConsoleStopView();
  c.viewAllowed = false;
  c.screen.Reset();
  c.interpreter.Reset();
  // Still needed after ConsoleStopView, which spares keys that did not come from the view.
  c.keys.reset();
  c.keysFromView = false;
  c.beeps = 0;
  c.shell = nullptr;
  c.watch = nullptr;
}

}  // namespace door
