// PressEnter and MorePrompt for callers with and without ANSI.
#include <gtest/gtest.h>

#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "support/input_fixture.h"
#include "jmblin/prompts.h"
#include "serial/serial.h"

namespace door::test {
namespace {

// What the caller receives for the pieces of a prompt.
const std::string kReset = "\x1b[0m";
std::string At(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}
// ClearToEol(23, 1, 0): position, erase in white on black, position again.
const std::string kClearRow23 = At(23, 1) + "\x1b[0;30;40m" + kReset + "\x1b[1;37;40m\x1b[0K" +
                                At(23, 1) + "\x1b[0;30;40m" + kReset;
const std::string kBlinkingWhite = "\x1b[1;37;40m\x1b[5;37;40m";
const std::string kLightRed = "\x1b[1;31;40m";
const std::string kPressEnterAnsi = At(23, 26) + kLightRed + " Press (" + kReset +
                                    kBlinkingWhite + "ENTER" + kReset + kLightRed +
                                    ") to Continue " + kReset;
const std::string kMoreAnsi = At(23, 19) + kLightRed + " Press (" + kReset + kBlinkingWhite +
                              "ENTER" + kReset + kLightRed + ") to Continue or (" + kReset +
                              kBlinkingWhite + "E" + kReset + kLightRed + ") to Exit " + kReset;
// The empty prompt of the wait, in light cyan at the cursor.
std::string WaitPrompt(int row, int col) { return At(row, col) + "\x1b[1;36;40m" + kReset; }

const std::string kPressEnterPlain = std::string(27, ' ') + " Press (ENTER) to Continue ";
const std::string kMorePlain = std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit";

class PromptTest : public CallFixture {
 protected:
  // Puts the tracked cursor at row, col.
  static void CursorAt(int16_t row, int16_t col) {
    ds.cursorRow = row;
    ds.cursorCol = col;
  }
};

TEST_F(PromptTest, PressEnterAnsiAtRow10) {
  TestLink& link = Caller();
  CursorAt(10, 5);
  std::string row23WhileWaiting;
  clock().onWait = [&](ManualClock&) {
    row23WhileWaiting = ScreenText(23, 26, 52);
    link.incoming = "xyz\r";
  };
  PressEnter();
  EXPECT_EQ(link.sent, kClearRow23 + kPressEnterAnsi + WaitPrompt(23, 53) + kClearRow23);
  EXPECT_EQ(row23WhileWaiting, " Press (ENTER) to Continue ");
  EXPECT_EQ(ScreenText(23), std::string(80, ' ')) << "the prompt is erased";
  EXPECT_EQ(ds.cursorRow, 10);
  EXPECT_EQ(ds.cursorCol, 5);
  EXPECT_EQ(ds.suppressInputNewline, 0);
}

TEST_F(PromptTest, PressEnterAnsiAtRow23MakesRoomFirst) {
  TestLink& link = Caller("\r");
  CursorAt(23, 40);
  PressEnter();
  // The line break at the bottom row, and one more because the screen scrolls.
  EXPECT_EQ(link.sent,
            "\r\n\r\n" + kClearRow23 + kPressEnterAnsi + WaitPrompt(23, 53) + kClearRow23);
  EXPECT_EQ(ds.cursorRow, 23);
  EXPECT_EQ(ds.cursorCol, 1);
}

TEST_F(PromptTest, PressEnterWithoutAnsi) {
  // One line break either way (at the bottom row the screen scrolls, which
  // costs the caller one more); the prompt goes on the next line.
  struct Case {
    int16_t row;
    std::string lineBreaks;
    int16_t promptRow;
  };
  for (const Case& c : {Case{10, "\r\n", 11}, Case{23, "\r\n\r\n", 23}}) {
    SCOPED_TRACE(c.row);
    TestLink& link = PlainCaller("a\r");
    link.sent.clear();
    CursorAt(c.row, 5);
    LocalGotoXY(c.row, 5);
    PressEnter();
    EXPECT_EQ(link.sent, c.lineBreaks + kPressEnterPlain);
    EXPECT_EQ(ds.cursorRow, c.promptRow);
    EXPECT_EQ(ScreenText(c.promptRow, 1, 54), kPressEnterPlain) << "not erased afterwards";
  }
}

TEST_F(PromptTest, PressEnterWaitsForEnterNotForAKey) {
  Caller("abc");
  CursorAt(10, 5);
  int waits = 0;
  clock().onWait = [&](ManualClock&) {
    if (++waits == 3) UseTestLink().incoming += "\r";
  };
  PressEnter();
  EXPECT_EQ(waits, 3);
}

TEST_F(PromptTest, MorePromptAnsiAtRow10) {
  TestLink& link = Caller("e");
  CursorAt(10, 5);
  MorePrompt();
  EXPECT_EQ(link.sent, kClearRow23 + kMoreAnsi + WaitPrompt(23, 61) + kClearRow23);
  EXPECT_EQ(ds.lastInput, "e");
  // Back where the first step left it: the start of row 23.
  EXPECT_EQ(ds.cursorRow, 23);
  EXPECT_EQ(ds.cursorCol, 1);
}

TEST_F(PromptTest, MorePromptAnsiAtRow23) {
  TestLink& link = Caller("\r");
  CursorAt(23, 9);
  MorePrompt();
  EXPECT_EQ(link.sent, "\r\n\r\n" + kMoreAnsi + WaitPrompt(23, 61) + kClearRow23);
  EXPECT_EQ(ds.lastInput, "");
  EXPECT_EQ(ds.cursorRow, 23);
  EXPECT_EQ(ds.cursorCol, 1);
}

TEST_F(PromptTest, MorePromptWithoutAnsiEndsItsLine) {
  for (const int16_t row : {int16_t{10}, int16_t{23}}) {
    SCOPED_TRACE(row);
    TestLink& link = PlainCaller("x");
    link.sent.clear();
    CursorAt(row, 5);
    MorePrompt();
    EXPECT_EQ(link.sent, (row == 23 ? "\r\n\r\n" : "") + kMorePlain + "\r\n\r\n");
    EXPECT_EQ(ds.lastInput, "x");
  }
}

TEST_F(PromptTest, MorePromptTakesOneKeyUnseen) {
  TestLink& link = Caller("Q");
  CursorAt(5, 1);
  MorePrompt();
  EXPECT_EQ(ds.lastInput, "Q");
  EXPECT_EQ(link.sent.find('Q'), std::string::npos);
  EXPECT_EQ(ds.suppressInputNewline, 0);
}

}  // namespace
}  // namespace door::test
