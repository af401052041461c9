// ScreenRedraw: a saved screen painted again on the caller's terminal and
// the local screen.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "console/ansi_interpreter.h"
#include "console/console.h"
#include "console/screen.h"
#include "support/input_fixture.h"
#include "jmblin/screen_redraw.h"
#include "scrsave/screen_save.h"

namespace door::test {
namespace {

uint16_t CellWord(char ch, uint8_t attr) {
  return static_cast<uint16_t>(static_cast<uint8_t>(ch) | (attr << 8));
}

// A screen of several colours: bright and dark, blinking bright and dark,
// runs across row ends, single cells, a full row of one colour, and
// characters of the PC's own set. Rows 24 and 25 hold what must not be
// painted.
SavedScreen Sample() {
  SavedScreen s;
  s.fill(CellWord(' ', 0x07));
  const auto put = [&s](int row, int col, std::string_view text, uint8_t attr) {
    for (char ch : text) s[static_cast<size_t>((row - 1) * 80 + (col++ - 1))] = CellWord(ch, attr);
  };
  put(1, 1, "AB", 0x1F);          // white on blue, from the very first cell
  put(1, 3, "C", 0x8C);           // blinking light red
  put(1, 4, "d", 0x84);           // blinking dark red
  put(2, 1, std::string(80, 'x'), 0x4E);
  put(3, 75, "tail end", 0x2A);   // runs over the row end into row 4
  put(5, 40, "\xc9\xcd\xbb\xb0\xdb", 0x0E);
  put(12, 80, "z", 0xF1);         // blinking, in the last column
  put(23, 1, std::string(79, '-') + "!", 0x70);
  put(24, 1, "status row 24 must not be painted", 0x4E);
  put(25, 1, "status row 25 must not be painted", 0x4E);
  return s;
}

class ScreenRedrawTest : public CallFixture {
 protected:
  // The caller's screen after the bytes the door sent: a terminal of 25
  // rows that interprets them as the console does.
  ScreenModel CallersScreen() const {
    ScreenModel screen;
    AnsiInterpreter terminal(screen);
    terminal.Feed(link_->sent);
    return screen;
  }
  void SetUp() override {
    CallFixture::SetUp();
    link_ = &Caller();
  }
  TestLink* link_ = nullptr;
};

TEST_F(ScreenRedrawTest, BothScreensShowTheSavedRows) {
  const SavedScreen saved = Sample();
  ScreenRedraw(saved);

  const ScreenModel caller = CallersScreen();
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const uint16_t word = saved[static_cast<size_t>((row - 1) * 80 + (col - 1))];
      const Cell want{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
      EXPECT_EQ(caller.At(row, col), want) << "caller " << row << "," << col;
      EXPECT_EQ(LocalScreen().At(row, col), want) << "local " << row << "," << col;
    }
  }
  // Rows 24 and 25 of the buffer: the caller gets nothing there, the local
  // screen has the status line.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(caller.At(24, col).ch, ' ') << col;
  EXPECT_EQ(ScreenText(25, 60, 68), "HOME=Help");
}

// What one print sent: its colour sequences and its text.
struct Piece {
  std::string colour;
  std::string text;
  bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& p, std::ostream* os) { *os << "{" << p.colour.substr(1) << " '" << p.text << "'}"; }

// The prints in the order sent, each as ESC[row;colf, its colour
// sequences, the text and ESC[0m; empty texts are left out.
std::vector<Piece> Pieces(std::string_view sent) {
  static const std::regex print("\x1b\\[\\d+;\\d+f((?:\x1b\\[[0-9;]*m)*)([^\x1b]*)\x1b\\[0m");
  std::vector<Piece> pieces;
  const std::string text(sent);
  for (std::sregex_iterator it(text.begin(), text.end(), print), end; it != end; ++it)
    if ((*it)[2].length() > 0) pieces.push_back({(*it)[1], (*it)[2]});
  return pieces;
}

TEST_F(ScreenRedrawTest, EachPrintIsARunOfOneColour) {
  ScreenRedraw(Sample());
  const std::vector<Piece> pieces = Pieces(link_->sent);
  ASSERT_GE(pieces.size(), 7u);
  const std::vector<Piece> rows1And2(pieces.begin(), pieces.begin() + 7);
  EXPECT_EQ(rows1And2, (std::vector<Piece>{
                           {"\x1b[1;37;44m", "AB"},
                           {"\x1b[1;31;40m\x1b[5;31;40m", "C"},  // blinking, bright kept
                           {"\x1b[5;31;40m", "d"},                // blinking, dark
                           {"\x1b[0;37;40m", " "},
                           {"\x1b[0;37;40m", std::string(75, ' ')},
                           {"\x1b[1;33;41m", "x"},  // a new colour: the cell alone
                           {"\x1b[1;33;41m", std::string(79, 'x')},
                       }));
}

TEST_F(ScreenRedrawTest, WithTheMirrorOffOnlyTheCallerIsPainted) {
  ds.screenDisplay = 0;
  ScreenRedraw(Sample());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(CallersScreen().At(2, 80), (Cell{'x', 0x4E}));
}

TEST_F(ScreenRedrawTest, ACallerWithoutAnsiGetsPlainText) {
  PlainCaller();
  ScreenRedraw(Sample());
  EXPECT_EQ(link_->sent.find('\x1b'), std::string::npos);
  EXPECT_EQ(link_->sent.substr(0, 1), "\f");
  EXPECT_NE(link_->sent.find("ABCd" + std::string(76, ' ') + "\r\n" + std::string(80, 'x')),
            std::string::npos);
}

}  // namespace
}  // namespace door::test
