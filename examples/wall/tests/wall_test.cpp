// The wall's own tests, on the door kit's test kit: whole calls run in the
// test's process against a scripted caller.
#include <gtest/gtest.h>
#include <kivo/door.h>
#include <kivo/testing.h>

#include "../wall.h"

namespace {

using door::testing::TestCall;

TEST(WallCall, TheCallersLineLandsInTheWallFileAndOnTheCallersScreen) {
  TestCall call;
  call.WriteFile(wall::kWallFile, "ANNE\tfirst!\r\n");
  call.CallerTypes({"Hello from node one\r", "\r"});
  std::string title, wallRow, confirmation;
  door::testing::ScreenCell titleCell, nameCell, textCell;
  call.BeforeAnswer([&](int n) {
    if (n == 0) {  // at the wall's prompt
      title = call.ScreenText(1);
      titleCell = call.Cell(1, static_cast<int>(title.find("The One-Liner Wall")) + 1);
      wallRow = call.ScreenText(4, 3, 16);
      nameCell = call.Cell(4, 3);
      textCell = call.Cell(4, 9);
    } else {  // at the continue prompt
      confirmation = call.ScreenText(17, 1, 30);
    }
  });
  EXPECT_EQ(call.Run(wall::Identity(), wall::Call), 0);

  EXPECT_EQ(call.ReadFile(wall::kWallFile), "ANNE\tfirst!\r\nJOHN Q PUBLIC\tHello from node one\r\n");
  const std::string text = call.CallerText();
  EXPECT_NE(text.find("ANNE: first!"), std::string::npos) << text;
  EXPECT_NE(text.find("Hello from node one"), std::string::npos);
  EXPECT_NE(text.find("Your line is on the wall, JOHN."), std::string::npos);
  EXPECT_NE(text.find("Press (ENTER) to Continue"), std::string::npos);
  // The local screen showed the earlier line in the wall's colours (the name
  // in yellow, the text in white), then the caller's confirmation.
  // The title's inline colour codes: the wall's name in yellow, no code
  // character left on the screen.
  EXPECT_NE(title.find("The One-Liner Wall  -  leave a line"), std::string::npos) << title;
  EXPECT_EQ(titleCell.fg, door::Color::kYellow);
  EXPECT_EQ(wallRow, "ANNE: first!  ");
  EXPECT_EQ(nameCell.fg, door::Color::kYellow);
  EXPECT_EQ(textCell.fg, door::Color::kWhite);
  EXPECT_EQ(confirmation, "Your line is on the wall, JOHN");
  // The drop file went back to the board.
  EXPECT_NE(call.ReadFile("DOOR.SYS").find("JOHN Q PUBLIC"), std::string::npos);
}

TEST(WallCall, AnEmptyAnswerOrATimeOutWritesNothing) {
  for (const char* answer : {"\r", "   \r"}) {
    TestCall call;
    call.CallerTypes({answer, "\r"});
    EXPECT_EQ(call.Run(wall::Identity(), wall::Call), 0);
    EXPECT_FALSE(door::FileExists(wall::kWallFile)) << "answer " << answer;
    EXPECT_NE(call.CallerText().find("Nothing written."), std::string::npos);
  }
  TestCall idle;  // nobody types: the 120 s wait runs out on the manual clock
  idle.CallerTypes({});
  EXPECT_EQ(idle.Run(wall::Identity(), wall::Call), 0);
  EXPECT_FALSE(door::FileExists(wall::kWallFile));
}

TEST(WallCall, TheLineStopsAtTheDoorsLengthAndCarriesNoControlCharacters) {
  TestCall call;
  call.CallerTypes({std::string(wall::kMaxLine + 20, 'x') + "\r", "\r"});
  EXPECT_EQ(call.Run(wall::Identity(), wall::Call), 0);
  const auto lines = wall::ParseWall(call.ReadFile(wall::kWallFile));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, std::string(wall::kMaxLine, 'x'));
}

TEST(WallCall, AHangUpAtThePromptWritesNothingAndGivesTheDropFileBack) {
  TestCall call;
  call.CallerHangsUp();
  EXPECT_EQ(call.Run(wall::Identity(), wall::Call), 0);
  EXPECT_FALSE(door::FileExists(wall::kWallFile));
  EXPECT_EQ(call.CallerText().find("Thank you for using"), std::string::npos);
}

// A caller whose terminal does not answer the ANSI probe: the probe's wait
// at start-up is no key wait, so the caller's first answer is the wall's.
TEST(WallCall, ACallerWithoutAnsiGetsTheLineOnTheWall) {
  TestCall call({.ansi = false});
  call.CallerTypes({"Plain text here\r", "\r"});
  EXPECT_EQ(call.Run(wall::Identity(), wall::Call), 0);
  EXPECT_EQ(call.ReadFile(wall::kWallFile), "JOHN Q PUBLIC\tPlain text here\r\n");
  EXPECT_NE(call.CallerText().find("Your line is on the wall, JOHN."), std::string::npos)
      << call.CallerText();
}

TEST(WallFile, KeepsTheLatestLinesAndNeverABrokenOne) {
  std::string file;
  for (size_t i = 0; i < wall::kKeptLines + 5; ++i)
    file = wall::WithLineAdded(file, {"N" + std::to_string(i), "line " + std::to_string(i)});
  auto lines = wall::ParseWall(file);
  ASSERT_EQ(lines.size(), wall::kKeptLines);
  EXPECT_EQ(lines.front().text, "line 5");
  EXPECT_EQ(lines.back().text, "line " + std::to_string(wall::kKeptLines + 4));

  file = wall::WithLineAdded("", {"EVE\r\nFORGED", "a\tb\x1b[2Jc\nd"});
  EXPECT_EQ(file, "EVE  FORGED\ta b [2Jc d\r\n");
}

}  // namespace
