// The view of the screen model on the sysop's terminal (ncursesw).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/screen.h"

namespace door {

class TerminalView {
 public:
  // Opens the view on the controlling terminal; nullptr when there is none,
  // when it is linkFd's terminal (-1: no link), when the program is not in
  // its foreground job, when TERM is unset or dumb, or when the terminal
  // cannot place the cursor.
  static std::unique_ptr<TerminalView> Open(int linkFd);
  ~TerminalView();
  TerminalView(const TerminalView&) = delete;
  TerminalView& operator=(const TerminalView&) = delete;

  // A second, non-blocking descriptor on the terminal for the keyboard; the
  // caller owns it (-1 once taken).
  int TakeKeyFd();
  // Draws the model when it changed since the last draw (or always after
  // the view came up or the terminal was resized).
  void Draw(const ScreenModel& screen);
  void Beep();
  // Steps aside for another program: the terminal goes back to the modes
  // it had before the view came up, with the cursor shown. Resume takes it
  // back; the next Draw repaints the whole screen.
  void Suspend();
  void Resume();
  // The terminal the view draws on (the view keeps it open).
  int Fd() const;
  // Milliseconds until a Draw changes the terminal without a change of the
  // model (the small-terminal note goes); -1 when none will.
  int NextDrawMs() const;

 private:
  TerminalView() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The note a view shows once on a terminal of rows x cols smaller than the
// PC screen (which rows and columns it cannot show); empty when it fits.
std::string SmallTerminalNote(int rows, int cols);

// True when fd is a terminal and that terminal is ttyFd's (the controlling
// terminal opened through /dev/tty). Exposed for tests.
bool SameTerminal(int ttyFd, int fd);

}  // namespace door
