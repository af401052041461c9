#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "scrsave/screen_save.h"
#include "support/banner_font.h"
#include "support/door_test.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/text.h"

namespace door {
namespace {

using test::DoorTest;

TEST(AttributeTest, PackAndUnpack) {
  struct Case {
    int16_t fg, bg, attribute;
  };
  const Case cases[] = {
      {31, 4, 207}, {7, 0, 7}, {0, 7, 112}, {15, 1, 31}, {16, 0, 128}, {12 + 16, 0, 140},
      {14, 6, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fg " << c.fg << " bg " << c.bg);
    int16_t packed = -1;
    PackAttribute(c.fg, c.bg, packed);
    EXPECT_EQ(packed, c.attribute);
    EXPECT_EQ(PackAttribute(c.fg, c.bg), c.attribute);
    int16_t fg = -1, bg = -1;
    UnpackAttribute(fg, bg, c.attribute);
    EXPECT_EQ(fg, c.fg);
    EXPECT_EQ(bg, c.bg);
  }
}

TEST(AttributeTest, OutOfRangeNumbersKeepTheirLowBits) {
  // Background is taken mod 16 when packing (the blink bit can come from a
  // background of 8 and up) and mod 8 when unpacking.
  EXPECT_EQ(PackAttribute(7, 9), 0x97);
  int16_t fg = 0, bg = 0;
  UnpackAttribute(fg, bg, 0x97);
  EXPECT_EQ(fg, 23);
  EXPECT_EQ(bg, 1);
  EXPECT_EQ(PackAttribute(47, 20), 0x4F);
}

class BannerTest : public DoorTest {
 protected:
  // Every cell holds a marker, so that untouched cells can be told apart.
  void FillScreen() {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) LocalPutCell(r, c, '.', 0x01);
  }
  static bool Bit(uint8_t code, int r, int b) { return kBannerFont[code][r] & (0x80 >> b); }
};

TEST_F(BannerTest, DrawsSetBitsOnlyAndLeavesTheRestAlone) {
  FillScreen();
  const std::string text = "ERROR!";
  BigBanner(text, "#", 8, 20, PackAttribute(31, 4));
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const Cell cell = LocalScreen().At(row, col);
      const int r = row - 8, i = (col - 20) / 8, b = (col - 20) % 8;
      const bool inside = r >= 0 && r < 8 && col >= 20 && i < static_cast<int>(text.size());
      if (inside && Bit(static_cast<uint8_t>(text[i]), r, b)) {
        EXPECT_EQ(cell, (Cell{'#', 207})) << row << "," << col;
      } else {
        EXPECT_EQ(cell, (Cell{'.', 0x01})) << row << "," << col;
      }
    }
  EXPECT_EQ(LocalScreen().row(), 1) << "the cursor does not move";
  EXPECT_EQ(LocalScreen().col(), 1);
}

TEST_F(BannerTest, GlyphIsReadTopRowFirstWithTheHighBitLeftmost) {
  // An L is a bar down the left side and a foot along the bottom: a mirrored
  // or upside-down reading of the font shows up here.
  FillScreen();
  BigBanner("L", "", 1, 1, 0x0E);
  EXPECT_EQ(LocalScreen().At(1, 1), (Cell{219, 0x0E}));
  EXPECT_EQ(LocalScreen().At(1, 7).ch, '.');
  EXPECT_EQ(LocalScreen().At(7, 1).ch, 219);
  EXPECT_EQ(LocalScreen().At(7, 7).ch, 219);
  EXPECT_EQ(LocalScreen().At(8, 1).ch, '.');
}

TEST_F(BannerTest, EmptyTextDrawsNothingAndOffScreenPartsAreDropped) {
  FillScreen();
  BigBanner("", "#", 8, 20, 207);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenText(r), std::string(80, '.'));
  // Letters past the right edge and rows past the bottom are not drawn, and
  // nothing wraps onto other cells.
  BigBanner("WWWWWWWWWWWWWWWWWWWW", "#", 22, 70, 207);
  for (int r = 1; r <= 21; ++r) EXPECT_EQ(ScreenText(r), std::string(80, '.')) << r;
  EXPECT_EQ(ScreenText(22, 1, 69), std::string(69, '.'));
  EXPECT_NE(ScreenText(22, 70, 80), std::string(11, '.'));
}

TEST(BannerFontTest, PrintableGlyphsAreDrawnAndDistinct) {
  for (int a = 33; a < 127; ++a) {
    bool any = false;
    for (uint8_t row : kBannerFont[a]) any = any || row != 0;
    EXPECT_TRUE(any) << "glyph " << a << " is blank";
    for (int b = a + 1; b < 127; ++b)
      EXPECT_NE(kBannerFont[a], kBannerFont[b]) << "glyphs " << a << " and " << b;
  }
  for (uint8_t row : kBannerFont[' ']) EXPECT_EQ(row, 0);
}

TEST_F(DoorTest, LocalBackspaceErasesThePreviousCell) {
  struct Case {
    int row, col;               // cursor before
    int16_t erasedRow, erasedCol;
    int afterRow, afterCol;     // cursor after the teletype blank
  };
  const Case cases[] = {
      {5, 1, 4, 80, 5, 1},
      {1, 1, 1, 1, 1, 2},
      {3, 10, 3, 9, 3, 10},
      {25, 1, 24, 80, 25, 1},
      {1, 80, 1, 79, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.row << "," << c.col);
    ConsoleReset();
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) LocalPutCell(r, col, 'x', 0x5A);
    LocalColor(14, 1);
    LocalGotoXY(c.row, c.col);
    int16_t row = 0, col = 0;
    LocalBackspace(row, col);
    EXPECT_EQ(row, c.erasedRow);
    EXPECT_EQ(col, c.erasedCol);
    // The blank keeps the cell's own colour, not the current one.
    EXPECT_EQ(LocalScreen().At(c.erasedRow, c.erasedCol), (Cell{' ', 0x5A}));
    EXPECT_EQ(LocalScreen().row(), c.afterRow);
    EXPECT_EQ(LocalScreen().col(), c.afterCol);
    int blanks = 0;
    for (int r = 1; r <= 25; ++r)
      for (int col2 = 1; col2 <= 80; ++col2) blanks += LocalScreen().At(r, col2).ch == ' ';
    EXPECT_EQ(blanks, 1) << "only the one cell is erased";
  }
}

TEST_F(DoorTest, DelayWaitsOnTheClock) {
  Delay(0);
  EXPECT_EQ(clock().ElapsedMs(), 0);
  Delay(-3);
  EXPECT_EQ(clock().ElapsedMs(), 0);
  Delay(5);
  EXPECT_EQ(clock().ElapsedMs(), 5000);
  EXPECT_EQ(TimeText(), "14:05:14");
}

TEST_F(DoorTest, DelayIsNotCutShortByAKey) {
  keys().Push("x");
  Delay(2);
  EXPECT_EQ(clock().ElapsedMs(), 2000);
  EXPECT_EQ(LocalReadKey(), "x");
}

TEST_F(DoorTest, DelayOrKeyRunsItsTimeWithoutAKey) {
  DelayOrKey(2);
  EXPECT_EQ(clock().ElapsedMs(), 2000);
}

TEST_F(DoorTest, DelayOrKeyEndsAtAKeyAndConsumesIt) {
  keys().Push("a");
  DelayOrKey(2);
  EXPECT_EQ(clock().ElapsedMs(), 0);
  EXPECT_EQ(keys().size(), 0u);

  // A key that arrives during the pause ends it soon after.
  clock().onWait = [this](ManualClock& c) {
    if (c.ElapsedMs() >= 500 && c.ElapsedMs() < 550) keys().Push("b");
  };
  DelayOrKey(2);
  EXPECT_GE(clock().ElapsedMs(), 500);
  EXPECT_LE(clock().ElapsedMs(), 600);
  EXPECT_EQ(keys().size(), 0u);
}

TEST_F(DoorTest, FlushLocalKeysDiscardsEveryWaitingKey) {
  keys().Type("abc");
  keys().Push(std::string("\0;", 2));
  FlushLocalKeys();
  EXPECT_EQ(LocalReadKey(), "");
}

class FileTestsTest : public DoorTest {};

TEST_F(FileTestsTest, ExistsAndCanOpen) {
  WriteFile("page.dat", "x");
  mkdir("folder", 0755);
  const std::string longName(85, 'n');
  WriteFile(longName, "long");
  struct Case {
    std::string name;
    bool exists;
    int16_t canOpen;
  };
  const Case cases[] = {
      {"", false, 0},
      {"missing.dat", false, 0},
      {"page.dat", true, -1},
      {"PAGE.DAT", true, -1},
      {std::string("page.dat\0junk", 13), true, -1},
      {"folder", true, 0},
      {"nodir\\page.dat", false, 0},
      // The whole name counts: a long name is not cut to another file's.
      {longName, true, -1},
      {longName + "x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(FileExists(c.name), c.exists);
    EXPECT_EQ(FileCanOpen(c.name), c.canOpen);
  }
}

TEST_F(FileTestsTest, UnreadableFileCannotBeOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  WriteFile("locked.dat", "x");
  chmod("locked.dat", 0);
  EXPECT_TRUE(FileExists("locked.dat"));
  EXPECT_EQ(FileCanOpen("locked.dat"), 0);
}

TEST_F(DoorTest, DosVersionAnswersDosThreeOrLaterUnlessOverridden) {
  int16_t major = 0, minor = -1;
  DosVersion(major, minor);
  EXPECT_GE(major, 3);
  EXPECT_GE(minor, 0);
  SetDosVersionForTest(2);
  DosVersion(major, minor);
  EXPECT_EQ(major, 2);
  SetDosVersionForTest(0);
  DosVersion(major, minor);
  EXPECT_GE(major, 3);
}

TEST_F(DoorTest, SetExitCodeKeepsTheLowByte) {
  const std::pair<int16_t, int> cases[] = {{0, 0}, {1, 1}, {62, 62}, {255, 255},
                                           {256, 0}, {0x1FF, 255}, {-1, 255}};
  for (auto [code, expected] : cases) {
    SetExitCode(code);
    EXPECT_EQ(ExitCode(), expected) << code;
    EXPECT_EQ(test::ExpectEnd([] { EndProgram(); }), expected);
  }
}

TEST_F(DoorTest, ScreenSaveCopiesEveryCell) {
  LocalPutCell(1, 1, 'A', 0x1F);
  LocalPutCell(1, 80, 'B', 0x07);
  LocalPutCell(2, 1, 'C', 0xCF);
  LocalPutCell(25, 80, 219, 0x70);
  SavedScreen saved{};
  ScreenSave(saved, 0, 1);
  EXPECT_EQ(saved[0], 0x1F41);
  EXPECT_EQ(saved[79], 0x0742);
  EXPECT_EQ(saved[80], 0xCF43);
  EXPECT_EQ(saved[1999], 0x70DB);
  EXPECT_EQ(saved[81], 0x0720);
  // Page and fast change nothing.
  SavedScreen again{};
  ScreenSave(again, 3, 0);
  EXPECT_EQ(again, saved);
}

}  // namespace
}  // namespace door

namespace door::test {
namespace {

// Case changes and trimming touch only what the door's rules name: the
// letters a-z / A-Z and the blank, never the PC's high characters or tabs.
TEST(TextRules, CaseAndBlanks) {
  EXPECT_EQ(UpperCased("c:\\bbs\\door.sys \x82\xe9"), "C:\\BBS\\DOOR.SYS \x82\xe9");
  std::string lower = "GR Caf\x90";
  LowerCaseInPlace(lower);
  EXPECT_EQ(lower, "gr caf\x90");
  EXPECT_EQ(BlanksTrimmed("  JOHN DOE \t "), "JOHN DOE \t");
  EXPECT_EQ(BlanksTrimmed("    "), "");
  EXPECT_EQ(LeadingBlanksRemoved("  1 "), "1 ");
}

// For a log line every control character is a blank; everything else, the
// PC's characters from 128 up included, stays as it was.
TEST(TextRules, LogSafeBlanksEveryControlCharacter) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  const std::string safe = LogSafe(all);
  ASSERT_EQ(safe.size(), 256u);
  for (int code = 0; code < 256; ++code) {
    const bool control = code < 32 || code == 127;
    EXPECT_EQ(static_cast<unsigned char>(safe[static_cast<size_t>(code)]), control ? ' ' : code)
        << "code " << code;
  }
}

}  // namespace
}  // namespace door::test
