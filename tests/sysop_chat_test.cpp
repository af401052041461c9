// The sysop chat: the chat screen, the lines typed by both sides, the chat
// minutes given back, the mirror forced on, and the interrupted prompt given
// back afterwards.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "base/door_state.h"
#include "console/ansi_interpreter.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/scan_codes.h"
#include "display/color_print.h"
#include "display/status_line.h"
#include "support/input_fixture.h"
#include "jmblin/input.h"

namespace door::test {
namespace {

const std::string kF10{'\0', static_cast<char>(scan::kF10)};

class SysopChatTest : public CallFixture {
 protected:
  void SetUp() override {
    CallFixture::SetUp();
    link_ = &Caller();
    ds.inactivityLimit = 600;
    LocalSetWindow(1, 23);
  }

  // The clock at h:m:00 with the door started eight minutes before.
  void StartAt(int hour, int minute, int second = 0) {
    clock().Set(hour, minute, second);
    DoorStartedMinutesAgo(8);
    ds.loginMinute = ds.doorStartMinute;
    StatusLine();
  }
  static void ReadLine() { GetInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1); }

  TestLink* link_ = nullptr;
};

TEST_F(SysopChatTest, ChatFrom1058To1103GivesItsFiveMinutesBack) {
  StartAt(10, 58);
  const int16_t before = ds.timeLeft;
  ASSERT_EQ(before, 52);
  Script({{1, CallerTypes("par")},
      {2, SysopPresses(kF10)},
      {3, CallerTypes("hello\r")},
      {5, SysopTypes("hi\r")},
      {300, SysopPresses("\x1b")},  // 10:58:00 + 300 s: 11:03
      {302, CallerTypes("\r")},     // ENTER at the continue prompt
      {304, CallerTypes("tial\r")}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "partial");
  EXPECT_EQ(ds.timeAdjust, -5);
  EXPECT_EQ(ds.timeLeft, before);
  EXPECT_EQ(ds.chatActive, 0);
  EXPECT_NE(link_->sent.find("Sysop CHAT active at 10:58"), std::string::npos);
  EXPECT_NE(link_->sent.find("Sysop CHAT ended at 11:03"), std::string::npos);
  EXPECT_NE(link_->sent.find(") to Continue "), std::string::npos);
}

TEST_F(SysopChatTest, ChatWithinOneMinuteGivesNothingBack) {
  StartAt(10, 58, 10);
  Script({{1, SysopPresses(kF10)}, {20, SysopPresses("\x1b")}, {22, CallerTypes("\r")},
      {23, CallerTypes("ok\r")}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "ok");
  EXPECT_EQ(ds.timeAdjust, 0);
}

TEST_F(SysopChatTest, ChatOverMidnightGivesItsMinutesBack) {
  StartAt(23, 58);
  const int16_t before = ds.timeLeft;
  Script({{1, SysopPresses(kF10)}, {300, SysopPresses("\x1b")}, {302, CallerTypes("\r")},
      {303, CallerTypes("ok\r")}});
  ReadLine();
  EXPECT_EQ(ds.timeAdjust, -5);
  EXPECT_EQ(ds.timeLeft, before);
}

TEST_F(SysopChatTest, BothSidesTypeIntoOneLineInLightGreen) {
  StartAt(10, 58);
  Script({{1, SysopPresses(kF10)},
      {2, CallerTypes("ab")},
      {3, SysopTypes("cd")},
      {4, CallerTypes("\r")},
      {5, [this] {
         EXPECT_EQ(ScreenText(1, 1, 26), "Sysop CHAT active at 10:58");
         EXPECT_EQ(ScreenText(3, 1, 5), "abcd ");
         for (int col = 1; col <= 4; ++col) EXPECT_EQ(ScreenAttr(3, col), 0x0A) << col;
         EXPECT_EQ(ds.cursorRow, 4);  // ENTER ended the line on both screens
         // The caller's ESC is no key of the sysop's: the chat goes on.
         link_->incoming += "\x1b";
       }},
      {8, SysopPresses("\x1b")},
      {9, CallerTypes("\r")},
      {10, CallerTypes("ok\r")}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "ok");
  EXPECT_NE(link_->sent.find("Sysop CHAT ended at"), std::string::npos);
}

// The key most terminals send for Backspace is DEL: from the caller or from
// the sysop it erases in the chat as at any prompt, on both screens.
TEST_F(SysopChatTest, DeleteFromEitherSideErasesOnBothScreens) {
  StartAt(10, 58);
  Script({{1, SysopPresses(kF10)},
      {2, CallerTypes("Waitt\x7f a sec\r")},
      {3, SysopTypes("okk")},
      {4, SysopPresses("\x7f")},
      {5, SysopTypes("!\r")},
      {6, [this] {
         EXPECT_EQ(ScreenText(3, 1, 11), "Wait a sec ");
         EXPECT_EQ(ScreenText(4, 1, 4), "ok! ");
         ScreenModel caller;
         AnsiInterpreter terminal(caller);
         terminal.Feed(link_->sent);
         for (int col = 1; col <= 11; ++col) {
           EXPECT_EQ(caller.At(3, col).ch, LocalScreen().At(3, col).ch) << col;
           EXPECT_EQ(caller.At(4, col).ch, LocalScreen().At(4, col).ch) << col;
         }
       }},
      {8, SysopPresses("\x1b")},
      {9, CallerTypes("\r")},
      {10, CallerTypes("ok\r")}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "ok");
}

// "caf\u00e9 \u00bd" as the PC characters that show it.
const std::string kCafeHalf = "caf\x82 \xab";

// The sysop's keys as the local key decoder gives them for what a UTF-8
// terminal sends.
std::function<void()> SysopTypesUtf8(std::string_view bytes) {
  std::deque<std::string> keys;
  KeyDecoder decoder;
  for (char ch : bytes) decoder.Feed(static_cast<uint8_t>(ch), keys);
  return [keys] {
    for (const std::string& key : keys) TestKeys().Push(key);
  };
}

// The letters of the PC's upper half are chat text from either side; the
// interrupted prompt goes on refusing them, as every other prompt does.
TEST_F(SysopChatTest, LettersAbove127ArriveWholeFromBothSides) {
  StartAt(10, 58);
  Script({{1, CallerTypes("ab")},
      {2, SysopPresses(kF10)},
      {3, CallerTypes(kCafeHalf + "\r")},
      {4, SysopTypesUtf8("caf\u00e9 \u00bd\r")},
      {5, [this] {
         EXPECT_EQ(ScreenText(3, 1, 7), kCafeHalf + " ");
         EXPECT_EQ(ScreenText(4, 1, 7), kCafeHalf + " ");
         ScreenModel caller;
         AnsiInterpreter terminal(caller);
         terminal.Feed(link_->sent);
         for (int row : {3, 4})
           for (int col = 1; col <= 7; ++col)
             EXPECT_EQ(caller.At(row, col).ch, LocalScreen().At(row, col).ch) << row << "," << col;
       }},
      {8, SysopPresses("\x1b")},
      {9, CallerTypes("\r")},
      {10, CallerTypes("\x82" "c\xab\r")}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "abc");
  EXPECT_EQ(ds.allowHighAscii, 0);
}

// A door that takes the upper half at its own prompts still does after a
// chat.
TEST_F(SysopChatTest, ADoorsOwnHighCharacterRuleIsKept) {
  StartAt(10, 58);
  ds.allowHighAscii = 1;
  Script({{1, SysopPresses(kF10)}, {2, SysopPresses("\x1b")}, {3, CallerTypes("\r")},
      {4, CallerTypes("\x82\r")}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "\x82");
  EXPECT_EQ(ds.allowHighAscii, 1);
}

TEST_F(SysopChatTest, TheOldScreenCursorAndLineComeBack) {
  StartAt(10, 58);
  ColorPrint("A page on the screen", 14, 1, 0, 0, 5, 10, 0, 0, 0, 0);
  ColorPrint("Your answer: ", 15, 0, 0, 0, 9, 1, 0, 0, 0, 0);
  const ScreenModel before = LocalScreen();
  Script({{1, CallerTypes("ab")},
      {2, SysopPresses(kF10)},
      {3, CallerTypes("chat line\r")},
      {4, SysopPresses("\x1b")},
      {5, [this] {
         // Waiting for ENTER, with the chat still on the screen.
         EXPECT_EQ(ScreenText(3, 1, 9), "chat line");
         link_->incoming += "\r";
       }},
      {6, [&] {
         // Repainted, and the cursor where the answer goes on.
         for (int row = 1; row <= 23; ++row) {
           for (int col = 1; col <= 80; ++col) {
             if (row == 9 && (col == 14 || col == 15)) continue;  // the "ab" typed
             ASSERT_EQ(LocalScreen().At(row, col), before.At(row, col)) << row << "," << col;
           }
         }
         EXPECT_EQ(ScreenText(9, 1, 15), "Your answer: ab");
         EXPECT_EQ(ds.cursorRow, 9);
         EXPECT_EQ(ds.cursorCol, 16);
         link_->incoming += "c\r";
       }}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "abc");
  EXPECT_EQ(ScreenText(9, 1, 16), "Your answer: abc");
  // The caller's screen is the same.
  ScreenModel caller;
  AnsiInterpreter terminal(caller);
  terminal.Feed(link_->sent);
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(caller.At(row, col).ch, LocalScreen().At(row, col).ch) << row << "," << col;
}

TEST_F(SysopChatTest, APartialAnswerStillCountsTowardsTheLength) {
  StartAt(10, 58);
  Script({{1, CallerTypes("par")}, {2, SysopPresses(kF10)}, {3, SysopPresses("\x1b")},
      {4, CallerTypes("\r")}, {5, CallerTypes("tials")}});
  GetInput(7, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
  EXPECT_EQ(ds.lastInput, "partial");
}

TEST_F(SysopChatTest, AChatStartedWithTheMirrorOffShowsLocallyAndBlanksAgain) {
  StartAt(10, 58);
  ds.screenDisplay = 0;
  LocalClearScreen();
  Script({{1, SysopPresses(kF10)},
      {2, [] {
         EXPECT_EQ(ds.screenDisplay, -1);
         EXPECT_EQ(ScreenText(1, 1, 20), "Sysop CHAT active at");
         EXPECT_EQ(ScreenText(25, 60, 68), "HOME=Help");
       }},
      {3, SysopPresses("\x1b")},
      {4, CallerTypes("\r")},
      {5, CallerTypes("ok\r")}});
  ReadLine();
  EXPECT_EQ(ds.screenDisplay, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenText(row), std::string(80, ' ')) << row;
  EXPECT_NE(link_->sent.find("Sysop CHAT ended at"), std::string::npos);
}

TEST_F(SysopChatTest, F10DuringTheChatStartsNoSecondOne) {
  StartAt(10, 58);
  Script({{1, SysopPresses(kF10)}, {2, SysopPresses(kF10)}, {3, SysopPresses("\x1b")},
      {4, CallerTypes("\r")}, {5, CallerTypes("ok\r")}});
  ReadLine();
  EXPECT_EQ(Occurrences(link_->sent, "Sysop CHAT active at"), 1);
  EXPECT_EQ(Occurrences(link_->sent, "Sysop CHAT ended at"), 1);
}

TEST_F(SysopChatTest, TheInterruptedWaitsTimeOutCountsFromTheEndOfTheChat) {
  StartAt(10, 58);
  // The slide-show's single-key wait of 180 seconds, and a longer chat.
  Script({{2, SysopPresses(kF10)}, {250, SysopPresses("\x1b")}, {252, CallerTypes("\r")},
      {400, CallerTypes("x")}});
  GetInput(1, 180, 0, 0, 1, "", 0, 0, 1, 1, 0);
  EXPECT_EQ(ds.lastInput, "x");
}

TEST_F(SysopChatTest, CarrierLostInTheChatEndsTheCallWithoutGivingMinutesBack) {
  StartAt(10, 58);
  Script({{1, SysopPresses(kF10)}, {200, [this] { link_->carrier = false; }}});
  EXPECT_EQ(ExpectEnd([] { ReadLine(); }), 0);
  EXPECT_EQ(ds.timeAdjust, 0);
}

TEST_F(SysopChatTest, SilenceOnBothSidesEndsTheCall) {
  StartAt(10, 58);
  ds.inactivityLimit = 120;
  Script({{1, SysopPresses(kF10)}, {3, SysopTypes("hi\r")}});
  EXPECT_EQ(ExpectEnd([] { ReadLine(); }), 0);
  EXPECT_NE(link_->sent.find("Keyboard timeout after 2.0 minutes"), std::string::npos);
  EXPECT_GE(clock().ElapsedMs(), 123000);
}

}  // namespace
}  // namespace door::test
