// The program's local console: the screen model, its interpreter, the view on
// the sysop's terminal and the local keyboard.
//
// Routines write locally only through these calls. Without a view (no
// controlling terminal, or that terminal is the caller's link) the model is
// still kept, nothing is drawn, and there are no local keys.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/ansi_interpreter.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/shell_stop.h"

namespace door {

ScreenModel& LocalScreen();
AnsiInterpreter& LocalInterpreter();

// Writes bytes as the console device would: through the ANSI interpreter.
void LocalWrite(std::string_view bytes);
// Cursor to (row, col), 1-based, clamped to the screen.
void LocalGotoXY(int row, int col);
// Current text colour from PC colour numbers (fg 0-31, 16 and up blinking).
void LocalColor(int fg, int bg);
void LocalSetAttr(uint8_t attr);
// Scrolling window rows top..bottom (clamped to the screen; the cursor
// stays where it is).
void LocalSetWindow(int top, int bottom);
// Blanks the current window in the current colour; cursor to its top-left.
void LocalClearWindow();
// Blanks all 25 rows in light grey on black (the scrolling window is kept);
// cursor to 1,1.
void LocalClearScreen();
void LocalShowCursor(bool visible);
// A beep on the sysop's terminal (counted, and sounded when there is a view).
void LocalBeep();
int LocalBeepCount();
// Writes one cell without moving the cursor (the BIOS write at a position).
void LocalPutCell(int row, int col, uint8_t ch, uint8_t attr);

// Next local key without waiting: "" when none; NUL + scan code for an
// extended key.
std::string LocalReadKey();
// Descriptor the local keyboard can be waited on with, -1 when none.
int LocalKeyFd();
// LocalReadKey after a look at LocalKeyFd() (a poll the caller made beside
// its own descriptors) that found it readable or not: with nothing there
// the keyboard is not looked at a second time.
std::string LocalReadKeyAfterLook(bool ready);

// Draws the model on the view when it changed (called before every wait).
void LocalRefresh();

// Brings up the view on the controlling terminal when there is one, it is
// not linkFd's terminal (linkFd -1: no link) and the program is its
// foreground job. Returns true when a view is up.
bool ConsoleStartView(int linkFd);
// Puts the sysop's terminal back as it was (the end of the program, the shell).
void ConsoleStopView();
bool ConsoleHasView();
// The program allows a view (main does; tests never do, so a test run never
// takes over the terminal it was started from). ConsoleReset disallows it.
void ConsoleAllowView(bool allowed);
// Milliseconds until a partly received key sequence must be taken as it is
// (a lone ESC), -1 when none is pending: the input loop wakes up for it.
int LocalKeyTimeoutMs();

// Runs the sysop's command interpreter (see shell_process.h) on the view's
// terminal: the view steps aside while it runs and is drawn afresh when it
// ends. watch runs about once a second meanwhile. Returns 0 once the
// program has run, else the errno value why it could not be started
// (ENXIO: there is no sysop terminal to run it on). stopping: a
// termination signal that has come ends the shell (shell_stop.h).
int ConsoleRunShell(const std::string& program, const std::function<void()>& watch,
                    const ShellStopCheck& stopping = {});
// Replaces how the shell is run (tests; a console elsewhere); nullptr puts
// back the sysop's terminal.
using ShellRunner = std::function<int(const std::string& program, const std::function<void()>& watch,
                                      const ShellStopCheck& stopping)>;
void ConsoleUseShell(ShellRunner runner);

// Another place the model is shown: the watchers of the node's console
// endpoint (a sysop at another terminal of the machine). It is drawn when the
// view is, before every wait, and hears the beeps; its keys come in as the
// console's key source (ConsoleUseKeys). Not owned; nullptr removes it.
class ScreenWatch {
 public:
  virtual ~ScreenWatch() = default;
  virtual void Draw(const ScreenModel& screen) = 0;
  virtual void Beep() = 0;
};
void ConsoleUseWatch(ScreenWatch* watch);

// Replaces the key source (the seam through which tests type keys); nullptr
// leaves the console without a keyboard, as a headless one is.
void ConsoleUseKeys(std::unique_ptr<KeySource> keys);
// A fresh headless console: blank model, window 1-25, cursor 1,1, attr 7,
// no keys, no view (and none allowed), the shell on the sysop's terminal,
// no watch.
void ConsoleReset();

}  // namespace door
