// The screen model drawn on the sysop's terminal through ncursesw.
//
// Only the model's cells are ever drawn: nothing the caller sends or a page
// file holds reaches the terminal as bytes, so no escape sequence can be
// injected into the sysop's terminal. Keys are not read through ncurses (its
// keypad decoding is off); the console decodes them from a separate
// non-blocking descriptor on the same terminal.
#include "console/terminal_view.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/cp437.h"

namespace door {

namespace {

// PC colour numbers (black blue green cyan red magenta brown white) to the
// terminal's.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How long the note on a terminal smaller than the PC screen stays up.
constexpr std::chrono::seconds kSmallNoteTime{5};

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

std::string SmallTerminalNote(int rows, int cols) {
  if (rows >= ScreenModel::kRows && cols >= ScreenModel::kCols) return {};
  // Short enough for the narrowest terminal it is likely shown on.
  auto range = [](const char* one, const char* many, int first, int last) {
    return first == last ? std::string(one) + " " + std::to_string(last)
                         : std::string(many) + " " + std::to_string(first) + "-" +
                               std::to_string(last);
  };
  std::string lost;
  if (rows < ScreenModel::kRows) lost = range("row", "rows", rows + 1, ScreenModel::kRows);
  if (cols < ScreenModel::kCols) {
    if (!lost.empty()) lost += ", ";
    lost += range("col", "cols", cols + 1, ScreenModel::kCols);
  }
  return "Terminal " + std::to_string(cols) + "x" + std::to_string(rows) +
         ", smaller than 80x25: " + lost + " not shown";
}

bool SameTerminal(int ttyFd, int fd) {
  if (fd < 0 || !isatty(fd)) return false;
  // fstat on a descriptor opened through /dev/tty describes /dev/tty itself;
  // TIOCGDEV gives the device behind it.
  unsigned int dev = 0;
  struct stat st {};
  if (ioctl(ttyFd, TIOCGDEV, &dev) == 0 && fstat(fd, &st) == 0) {
    return static_cast<unsigned int>(st.st_rdev) == dev;
  }
  // Without TIOCGDEV: the terminal is ours when it is our session's
  // controlling terminal.
  const pid_t sid = tcgetsid(fd);
  return sid != -1 && sid == getsid(0);
}

struct TerminalView::Impl {
  FILE* out = nullptr;   // the terminal ncurses draws on
  SCREEN* screen = nullptr;
  int keyFd = -1;
  std::string oldLocale;
  bool utf8 = false;
  bool colour = false;
  bool manyPairs = false;  // a pair for each of the 64 combinations besides pair 0
  int cursorShown = -1;    // what curs_set was last given
  uint64_t drawn = 0;
  bool fresh = true;       // draw whatever the generation says
  // A terminal smaller than the PC screen is told of once for each size:
  // a note over its first row for a few seconds, then the rows that fit.
  int notedRows = 0, notedCols = 0;
  std::string note;
  std::chrono::steady_clock::time_point noteUntil;

  ~Impl();
  bool Start(const char* term);
  void SetUpColours();
  short PairFor(int fg, int bg) const;
  void DrawCell(int row, int col, Cell cell);
  void FollowResize();
  void FollowNote();
};

TerminalView::Impl::~Impl() {
  if (screen != nullptr) {
    set_term(screen);
    curs_set(1);
    endwin();
    delscreen(screen);
  }
  if (out != nullptr) std::fclose(out);
  if (keyFd >= 0) close(keyFd);
  if (!oldLocale.empty()) std::setlocale(LC_CTYPE, oldLocale.c_str());
}

bool TerminalView::Impl::Start(const char* term) {
  // ncursesw draws Unicode only in a UTF-8 locale; take the environment's,
  // else the C one in UTF-8, else draw plain ASCII.
  if (const char* now = std::setlocale(LC_CTYPE, nullptr)) oldLocale = now;
  std::setlocale(LC_CTYPE, "");
  if (!IsUtf8Locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
  utf8 = IsUtf8Locale();

  screen = newterm(term, out, out);
  if (screen == nullptr) return false;
  set_term(screen);
  // A terminal that cannot place the cursor cannot show a screen.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) return false;
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  // ncurses would put off drawing while keys wait on its input; it reads no
  // keys here, so it must not look.
  typeahead(-1);
  SetUpColours();
  curs_set(0);
  cursorShown = 0;
  return true;
}

void TerminalView::Impl::SetUpColours() {
  if (!has_colors() || start_color() == ERR || COLORS < 8 || COLOR_PAIRS < 64) return;
  colour = true;
  manyPairs = COLOR_PAIRS > 64;
  if (!manyPairs) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 8; ++fg) {
      const short pair = PairFor(fg, bg);
      if (pair != 0) init_pair(pair, kPcToCurses[fg], kPcToCurses[bg]);
    }
  }
}

// With 65 pairs or more each combination has its own (1-64). With exactly
// 64 (pair 0 cannot be changed), light grey on black uses pair 0, set to it
// by assume_default_colors, and black on black takes the pair it frees.
short TerminalView::Impl::PairFor(int fg, int bg) const {
  const int index = bg * 8 + fg;
  if (manyPairs) return static_cast<short>(index + 1);
  if (index == 7) return 0;
  if (index == 0) return 7;
  return static_cast<short>(index);
}

void TerminalView::Impl::DrawCell(int row, int col, Cell cell) {
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool blank = false;
  if (fg & 0x08) attrs |= A_BOLD;
  if (cell.attr & 0x80) attrs |= A_BLINK;
  if (colour) {
    pair = PairFor(fg & 0x07, bg);
  } else {
    // Monochrome: a coloured background shows reversed; text in its own
    // background colour stays hidden.
    if (bg != 0) attrs |= A_REVERSE;
    blank = fg == bg;
  }
  wchar_t text[2] = {L' ', L'\0'};
  if (!blank) {
    text[0] = utf8 ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch))
                   : static_cast<wchar_t>(Cp437ToAscii(cell.ch));
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  // The bottom-right cell reports an error (the cursor cannot advance) but
  // is drawn.
  mvadd_wch(row, col, &cc);
}

void TerminalView::Impl::FollowResize() {
  struct winsize ws {};
  if (ioctl(fileno(out), TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  if (ws.ws_row == LINES && ws.ws_col == COLS) return;
  resize_term(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);
  fresh = true;
}

void TerminalView::Impl::FollowNote() {
  const auto now = std::chrono::steady_clock::now();
  if (LINES != notedRows || COLS != notedCols) {
    notedRows = LINES;
    notedCols = COLS;
    const bool wasUp = !note.empty();
    note = SmallTerminalNote(LINES, COLS);
    noteUntil = now + kSmallNoteTime;
    if (wasUp || !note.empty()) fresh = true;
  } else if (!note.empty() && now >= noteUntil) {
    note.clear();
    fresh = true;  // the first row comes back
  }
}

std::unique_ptr<TerminalView> TerminalView::Open(int linkFd) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return nullptr;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // A link on standard input/output is checked on both descriptors.
  bool same = SameTerminal(fd, linkFd);
  if (linkFd == 0 || linkFd == 1) same = same || SameTerminal(fd, 0) || SameTerminal(fd, 1);
  // A door in a background job of the terminal (a board started with & from
  // the sysop's shell) would be stopped by the kernel at its first use of it
  // (SIGTTOU, SIGTTIN), before the caller saw a byte: the terminal belongs
  // to the foreground job, and the door runs without a view.
  if (same || tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<TerminalView> view(new TerminalView());
  view->impl_ = std::make_unique<Impl>();
  Impl& impl = *view->impl_;
  impl.out = fdopen(fd, "r+");
  if (impl.out == nullptr) {
    close(fd);
    return nullptr;
  }
  impl.keyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (impl.keyFd < 0 || !impl.Start(term)) return nullptr;
  return view;
}

TerminalView::~TerminalView() = default;

int TerminalView::TakeKeyFd() {
  const int fd = impl_->keyFd;
  impl_->keyFd = -1;
  return fd;
}

void TerminalView::Draw(const ScreenModel& screen) {
  Impl& impl = *impl_;
  set_term(impl.screen);
  impl.FollowResize();
  impl.FollowNote();
  if (!impl.fresh && screen.generation() == impl.drawn) return;
  // A terminal smaller than the PC screen shows what fits.
  const int rows = std::min(LINES, ScreenModel::kRows);
  const int cols = std::min(COLS, ScreenModel::kCols);
  if (impl.fresh) erase();
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) impl.DrawCell(r - 1, c - 1, screen.At(r, c));
  }
  if (!impl.note.empty()) {
    move(0, 0);
    clrtoeol();
    attr_set(A_REVERSE, 0, nullptr);
    mvaddnstr(0, 0, impl.note.c_str(), COLS);
    attr_set(A_NORMAL, 0, nullptr);
  }
  const bool inside = screen.row() <= rows && screen.col() <= cols;
  const int show = screen.cursorVisible() && inside ? 1 : 0;
  if (show != impl.cursorShown) {
    curs_set(show);
    impl.cursorShown = show;
  }
  if (inside) move(screen.row() - 1, screen.col() - 1);
  refresh();
  impl.drawn = screen.generation();
  impl.fresh = false;
}

void TerminalView::Suspend() {
  set_term(impl_->screen);
  endwin();
  std::fflush(impl_->out);
}

void TerminalView::Resume() {
  Impl& impl = *impl_;
  set_term(impl.screen);
  // The other program drew over everything and may have moved the cursor;
  // ncurses takes its own modes back at the next refresh.
  clearok(curscr, TRUE);
  impl.fresh = true;
  impl.cursorShown = -1;
}

int TerminalView::Fd() const { return fileno(impl_->out); }

int TerminalView::NextDrawMs() const {
  if (impl_->note.empty()) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      impl_->noteUntil - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()) + 1);
}

void TerminalView::Beep() {
  set_term(impl_->screen);
  beep();
}

}  // namespace door
