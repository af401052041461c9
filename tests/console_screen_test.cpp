// The screen model and the program-wide local console.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "console/terminal_view.h"
#include "support/door_test.h"
#include "support/pty_child.h"

namespace door {
namespace {

using test::DoorTest;
using test::RunChild;

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(ScreenModel, OutOfRangeReadsBlankAndWritesNothing) {
  ScreenModel s;
  s.Put(1, 1, Cell{'A', 0x1F});
  const auto before = s.cells();
  const uint64_t gen = s.generation();
  const int bad[][2] = {{0, 1}, {1, 0}, {26, 1}, {1, 81}, {-5, -5}, {1000000, 1}};
  for (const auto& rc : bad) {
    EXPECT_EQ(s.At(rc[0], rc[1]), kBlankCell);
    s.Put(rc[0], rc[1], Cell{'Z', 0x4E});
  }
  EXPECT_EQ(s.cells(), before);
  EXPECT_EQ(s.generation(), gen);
  EXPECT_EQ(s.At(1, 1), (Cell{'A', 0x1F}));
  EXPECT_EQ(s.At(25, 80), kBlankCell);
}

TEST(ScreenModel, CursorAndWindowAreClamped) {
  ScreenModel s;
  struct {
    int row, col, wantRow, wantCol;
  } moves[] = {{0, 0, 1, 1}, {30, 100, 25, 80}, {-3, 40, 1, 40}, {24, 80, 24, 80}};
  for (const auto& m : moves) {
    s.MoveTo(m.row, m.col);
    EXPECT_EQ(s.row(), m.wantRow);
    EXPECT_EQ(s.col(), m.wantCol);
  }
  struct {
    int top, bottom, wantTop, wantBottom;
  } windows[] = {{1, 23, 1, 23}, {0, 30, 1, 25}, {20, 10, 20, 20}, {30, 40, 25, 25}};
  for (const auto& w : windows) {
    s.SetWindow(w.top, w.bottom);
    EXPECT_EQ(s.windowTop(), w.wantTop);
    EXPECT_EQ(s.windowBottom(), w.wantBottom);
  }
}

TEST(ScreenModel, ScrollMovesOnlyTheWindow) {
  ScreenModel s;
  for (int r = 1; r <= 25; ++r) s.Put(r, 1, Cell{static_cast<uint8_t>('A' + r - 1), 0x07});
  s.SetWindow(3, 6);
  s.SetAttr(0x4F);
  s.ScrollUp();
  const std::string want = "ABDEF GHIJ";  // row 6 blank; rows 1-2 and 7 on unmoved
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(s.At(r, 1).ch, static_cast<uint8_t>(want[r - 1])) << r;
  EXPECT_EQ(s.At(6, 1).attr, 0x4F);
  EXPECT_EQ(s.At(6, 80).attr, 0x4F);
  EXPECT_EQ(s.At(25, 1).ch, 'Y');
}

TEST(ScreenModel, ClearSpanIsClipped) {
  ScreenModel s;
  for (int c = 1; c <= 80; ++c) s.Put(2, c, Cell{'#', 0x07});
  s.SetAttr(0x30);
  s.ClearSpan(2, -10, 3);
  s.ClearSpan(2, 78, 200);
  s.ClearSpan(2, 50, 40);  // empty span
  s.ClearSpan(0, 1, 80);   // no such row
  EXPECT_EQ(s.At(2, 3), (Cell{' ', 0x30}));
  EXPECT_EQ(s.At(2, 4), (Cell{'#', 0x07}));
  EXPECT_EQ(s.At(2, 77), (Cell{'#', 0x07}));
  EXPECT_EQ(s.At(2, 78), (Cell{' ', 0x30}));
  EXPECT_EQ(s.At(1, 1), kBlankCell);
}

TEST(ScreenModel, GenerationCountsChangesNotReads) {
  ScreenModel s;
  uint64_t gen = s.generation();
  const std::function<void()> changes[] = {
      [&] { s.Put(3, 3, Cell{'x', 0x07}); }, [&] { s.MoveTo(4, 4); },
      [&] { s.SetCursorVisible(false); }, [&] { s.ScrollUp(); },
      [&] { s.ClearSpan(1, 1, 2); }, [&] { s.ClearWindow(); }, [&] { s.Reset(); }};
  for (const auto& change : changes) {
    change();
    EXPECT_GT(s.generation(), gen);
    gen = s.generation();
  }
  (void)s.At(3, 3);
  s.MoveTo(1, 1);  // already there
  s.SetCursorVisible(true);
  EXPECT_EQ(s.generation(), gen);
}

class LocalConsoleTest : public DoorTest {};

TEST_F(LocalConsoleTest, ColourNumbersToAttribute) {
  struct {
    int fg, bg;
    uint8_t attr;
  } cases[] = {{7, 0, 0x07}, {15, 0, 0x0F}, {31, 4, 207}, {0, 7, 0x70},
               {14, 1, 0x1E}, {16, 0, 0x80}, {20, 9, 0x94}, {47, 15, 0xFF}};
  for (const auto& c : cases) {
    LocalColor(c.fg, c.bg);
    EXPECT_EQ(LocalScreen().attr(), c.attr) << c.fg << "," << c.bg;
  }
}

TEST_F(LocalConsoleTest, WritesGoThroughTheInterpreterInTheCurrentColour) {
  LocalSetWindow(1, 23);
  LocalColor(14, 1);
  LocalGotoXY(5, 10);
  LocalWrite("Hi\x1b[31mX");
  EXPECT_EQ(ScreenText(5, 10, 12), "HiX");
  EXPECT_EQ(ScreenAttr(5, 10), 0x1E);
  // The sequence goes on from the console's earlier sequences (none: light
  // grey on black), as the caller's terminal would, not from the direct colour.
  EXPECT_EQ(ScreenAttr(5, 12), 0x04);
  LocalGotoXY(0, 200);
  EXPECT_EQ(LocalScreen().row(), 1);
  EXPECT_EQ(LocalScreen().col(), 80);
}

TEST_F(LocalConsoleTest, PutCellLeavesTheCursor) {
  LocalGotoXY(3, 4);
  LocalPutCell(24, 80, 0xDB, 0x4E);
  LocalPutCell(26, 1, 'x', 0x07);  // off the screen: nothing
  EXPECT_EQ(LocalScreen().At(24, 80), (Cell{0xDB, 0x4E}));
  EXPECT_EQ(LocalScreen().row(), 3);
  EXPECT_EQ(LocalScreen().col(), 4);
}

TEST_F(LocalConsoleTest, ClearWindowKeepsRowsOutsideIt) {
  for (int r = 1; r <= 25; ++r) LocalPutCell(r, 1, '*', 0x07);
  LocalSetWindow(5, 10);
  LocalColor(15, 2);
  LocalClearWindow();
  for (int r = 1; r <= 25; ++r) {
    const bool inside = r >= 5 && r <= 10;
    EXPECT_EQ(ScreenText(r, 1, 1), inside ? " " : "*") << r;
    if (inside) {
      EXPECT_EQ(ScreenAttr(r, 80), 0x2F) << r;
    }
  }
  EXPECT_EQ(LocalScreen().row(), 5);
  EXPECT_EQ(LocalScreen().col(), 1);
}

TEST_F(LocalConsoleTest, BeepsAreCountedApartFromWrittenBells) {
  LocalBeep();
  LocalBeep();
  LocalWrite("\a");
  EXPECT_EQ(LocalBeepCount(), 2);
  EXPECT_EQ(LocalInterpreter().bellCount(), 1);
  LocalRefresh();  // headless: nothing to draw, nothing fails
}

TEST_F(LocalConsoleTest, ScriptedKeysAndReplacedKeySource) {
  EXPECT_EQ(LocalReadKey(), "");
  EXPECT_EQ(LocalKeyFd(), -1);
  EXPECT_EQ(LocalKeyTimeoutMs(), -1);
  keys().Type("y");
  keys().Push(Ext(0x2D));
  EXPECT_EQ(LocalReadKey(), "y");
  EXPECT_EQ(LocalReadKey(), Ext(0x2D));
  EXPECT_EQ(LocalReadKey(), "");

  auto other = std::make_unique<ScriptedKeys>();
  other->Type("q");
  ConsoleUseKeys(std::move(other));
  keys().Type("n");
  EXPECT_EQ(LocalReadKey(), "q");
  EXPECT_EQ(LocalReadKey(), "");
  UseTestKeys();  // back to the scripted keyboard
  EXPECT_EQ(LocalReadKey(), "n");
}

TEST_F(LocalConsoleTest, ResetGivesAFreshHeadlessConsole) {
  LocalSetWindow(1, 23);
  LocalColor(31, 4);
  LocalWrite("dirty\x1b[2;2H\x1b[s\a\x1b[5;7");  // leaves a sequence half done
  LocalShowCursor(false);
  LocalBeep();
  keys().Type("abc");
  ConsoleUseKeys(std::make_unique<ScriptedKeys>());
  ConsoleAllowView(true);
  const uint64_t gen = LocalScreen().generation();

  ConsoleReset();
  const ScreenModel& s = LocalScreen();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenText(r), std::string(80, ' '));
  EXPECT_EQ(s.At(1, 1), kBlankCell);
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.col(), 1);
  EXPECT_EQ(s.attr(), 0x07);
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_EQ(s.windowTop(), 1);
  EXPECT_EQ(s.windowBottom(), 25);
  EXPECT_GT(s.generation(), gen);  // a view would redraw
  EXPECT_EQ(LocalBeepCount(), 0);
  EXPECT_EQ(LocalInterpreter().bellCount(), 0);
  // No key source is left: the scripted keys still typed ("abc") and the
  // source put in last are both out of reach.
  EXPECT_EQ(LocalReadKey(), "");
  EXPECT_FALSE(ConsoleHasView());
  // The interpreter is in the ground state (the digits would otherwise
  // extend the half-done sequence) with its saved cursor at home.
  LocalWrite("12\x1b[uI");
  EXPECT_EQ(ScreenText(1, 1, 3), "I2 ");
  EXPECT_EQ(ScreenText(2, 1, 3), "   ");
}

TEST_F(LocalConsoleTest, NoViewUnlessAllowed) {
  EXPECT_FALSE(ConsoleStartView(-1));
  EXPECT_FALSE(ConsoleHasView());
  ConsoleStopView();  // without a view: nothing happens
  EXPECT_FALSE(ConsoleHasView());
}

TEST(ConsoleView, NoControllingTerminalMeansHeadless) {
  const int rc = RunChild([] {
    setsid();  // a new session has no controlling terminal
    ConsoleReset();
    ConsoleAllowView(true);
    const bool up = ConsoleStartView(-1);
    return up || ConsoleHasView() || LocalKeyFd() != -1 ? 1 : 0;
  });
  EXPECT_EQ(rc, 0);
}

// A pseudo-terminal as the child's controlling terminal stands in for the
// sysop's: the view comes up on it, its keys are decoded, and it is refused
// when it is also the caller's link.
class PtyView : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.ok()); }
  int BecomeSessionOnPty(const char* term) const { return pty_.BecomeSession(term); }
  test::Pty pty_;
  const int master_ = pty_.master();
};

TEST_F(PtyView, ViewComesUpAndDecodesKeys) {
  const int rc = RunChild(
      [this] {
        BecomeSessionOnPty("xterm");
        int failed = 0;
        if (!ConsoleStartView(-1) || !ConsoleHasView()) return 1;
        if (LocalKeyFd() < 0) failed |= 2;
        LocalWrite("\x1b[1;44m\xc9\xcd\xbb hello");
        LocalRefresh();
        std::string key;
        for (int i = 0; i < 200 && key.empty(); ++i) {
          pollfd p{LocalKeyFd(), POLLIN, 0};
          poll(&p, 1, 10);
          key = LocalReadKey();
        }
        if (key != Ext(0x48)) failed |= 4;
        ConsoleStopView();
        if (ConsoleHasView() || LocalKeyFd() != -1) failed |= 8;
        // The shell brings it back after a stop.
        if (!ConsoleStartView(-1)) failed |= 16;
        ConsoleReset();
        if (ConsoleHasView() || ConsoleStartView(-1)) failed |= 32;
        return failed;
      },
      master_, "\x1b[A");
  EXPECT_EQ(rc, 0);
}

TEST_F(PtyView, NoViewOnTheCallersTerminal) {
  const int rc = RunChild(
      [this] {
        const int slave = BecomeSessionOnPty("xterm");
        int failed = 0;
        if (ConsoleStartView(slave)) failed |= 1;
        if (ConsoleStartView(0)) failed |= 2;
        if (ConsoleStartView(1)) failed |= 4;
        if (ConsoleHasView()) failed |= 8;
        return failed;
      },
      master_);
  EXPECT_EQ(rc, 0);
}

// A board started as a background job of the sysop's shell starts its doors
// in a process group that does not own the terminal. A view there would
// have the kernel stop the door (SIGTTOU, SIGTTIN) before the caller saw a
// byte, so the door runs without one.
TEST_F(PtyView, NoViewForABackgroundJobOfTheTerminal) {
  const int rc = RunChild(
      [this] {
        BecomeSessionOnPty("xterm");
        const pid_t job = fork();
        if (job < 0) return 1;
        if (job == 0) {
          setpgid(0, 0);  // the terminal's foreground group stays the parent's
          _exit(ConsoleStartView(-1) || ConsoleHasView() || LocalKeyFd() != -1 ? 2 : 0);
        }
        // A job the kernel stopped for touching the terminal shows as
        // stopped; one that neither stops nor ends within 15 s counts too.
        int status = 0;
        bool reported = false;
        for (int i = 0; i < 1500 && !reported; ++i) {
          reported = waitpid(job, &status, WNOHANG | WUNTRACED) == job;
          if (!reported) usleep(10 * 1000);
        }
        if (!reported || WIFSTOPPED(status)) {
          kill(job, SIGKILL);
          waitpid(job, nullptr, 0);
          return 4;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 8;
      },
      master_);
  EXPECT_EQ(rc, 0);
}

TEST_F(PtyView, DumbOrUnknownTerminalMeansHeadless) {
  for (const char* term : {"dumb", "", "no-such-terminal-type"}) {
    const int rc = RunChild(
        [this, term] {
          BecomeSessionOnPty(term);
          return ConsoleStartView(-1) || ConsoleHasView() ? 1 : 0;
        },
        master_);
    EXPECT_EQ(rc, 0) << "TERM=" << term;
  }
}

// Every PC character from 128 up is found again from its glyph (the
// decoding of a UTF-8 key relies on it); a glyph the code page lacks is not.
TEST(Cp437, UnicodeBackToThePcCharacter) {
  for (int ch = 0x80; ch < 0xFF; ++ch)
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(ch))), ch) << ch;
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 0xFF);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u00F8'), -1);
  EXPECT_EQ(UnicodeToCp437(U'q'), 'q');
}

TEST(Cp437, GlyphsOfTheCodePage) {
  struct {
    uint8_t ch;
    char32_t glyph;
    char ascii;
  } cases[] = {{0x00, U' ', ' '},      {0x01, U'\u263A', '?'}, {0x03, U'\u2665', '?'},
               {0x1A, U'\u2192', '?'}, {'A', U'A', 'A'},       {0x7F, U'\u2302', '?'},
               {0x80, U'\u00C7', '?'}, {0xB0, U'\u2591', '#'}, {0xB3, U'\u2502', '|'},
               {0xC4, U'\u2500', '-'}, {0xC9, U'\u2554', '+'}, {0xCD, U'\u2550', '='},
               {0xDB, U'\u2588', '#'}, {0xE1, U'\u00DF', '?'}, {0xFE, U'\u25A0', '?'},
               {0xFF, U' ', ' '}};
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.ch), c.glyph) << int(c.ch);
    if (c.ch >= 0x20) {
      EXPECT_EQ(UnicodeToCp437(c.glyph), c.ch == 0xFF ? 0x20 : c.ch) << int(c.ch);
    }
    EXPECT_EQ(Cp437ToAscii(c.ch), c.ascii) << int(c.ch);
  }
}

}  // namespace
}  // namespace door
