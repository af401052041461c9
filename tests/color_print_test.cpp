// Colour printing: the bytes a caller receives, the local mirror, the tracked
// cursor and the plain form of texts with inline colour codes.
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/color_sequence.h"
#include "support/door_test.h"

namespace door::test {
namespace {

// A std::string, so that E + "[..." joins text; two literals could not be added.
const std::string E = "\x1b";

// Starts each test with a remote ANSI caller whose received bytes collect in link_->sent, and a
// local window that leaves rows 24 and 25 out. link_ only borrows the link.
class ColorPrintTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    link_ = &RemoteAnsiCaller();
    LocalSetWindow(1, 23);
  }
  // Returned by reference so that a test can clear it between two prints and look at the second
  // alone.
  std::string& sent() { return link_->sent; }
  TestLink* link_ = nullptr;
};

TEST_F(ColorPrintTest, TitleLineToAnAnsiColourCaller) {
  ColorPrint("Version 1.0", {.fg = 9, .row = 6, .col = 35});
  // Colour 9 is bright blue: the leading 1 is the bold that separates 9 from 1, and 34 is the ANSI
  // number for blue. Eleven characters from column 35 leave the cursor at 46.
  EXPECT_EQ(sent(), E + "[6;35f" + E + "[1;34;40mVersion 1.0" + E + "[0m");
  EXPECT_EQ(ds.cursorRow, 6);
  EXPECT_EQ(ds.cursorCol, 46);
  EXPECT_EQ(ScreenText(6, 35, 45), "Version 1.0");
  for (int c = 35; c <= 45; ++c) EXPECT_EQ(ScreenAttr(6, c), 0x09) << c;
  EXPECT_EQ(LocalScreen().attr(), 0x0F);  // white on black afterwards
}

// Without ANSI the caller gets neither position, colour nor reset, yet the mirror and the tracked
// cursor still honour row and column.
TEST_F(ColorPrintTest, CallerWithoutAnsiGetsOnlyThePlainText) {
  ds.ansiDetected = 0;
  ColorPrint("Version 1.0", {.fg = 9, .row = 6, .col = 35});
  EXPECT_EQ(sent(), "Version 1.0");
  EXPECT_EQ(ScreenText(6, 35, 45), "Version 1.0");
  EXPECT_EQ(ds.cursorCol, 46);
}

// The tracked cursor before the call, the requested position and text, then the position sent and
// the tracked cursor afterwards.
struct PositionCase {
  int16_t startRow, startCol, row, col;
  std::string text;
  int16_t sentRow, sentCol, rowAfter, colAfter;
};

// GoogleTest finds this overload by argument type and uses it to describe the case when it fails.
void PrintTo(const PositionCase& c, std::ostream* os) {
  *os << "from " << c.startRow << "," << c.startCol << " at " << c.row << "," << c.col << " "
      << ::testing::PrintToString(c.text);
}

class ColorPrintPosition : public ColorPrintTest,
                           public ::testing::WithParamInterface<PositionCase> {};

// A request of 0 keeps the tracked value, and a tracked value below 1 counts as 1. The column
// stops at 80 instead of wrapping: 40 characters from column 60 would reach 100 but leave it at
// 80.
TEST_P(ColorPrintPosition, ClampsAndAdvancesTheTrackedCursor) {
  const PositionCase& p = GetParam();
  ds.cursorRow = p.startRow;
  ds.cursorCol = p.startCol;
  ColorPrint(p.text, {.fg = 15, .row = p.row, .col = p.col});
  // The position sequence comes first and ends in 'f', so the text up to the first 'f' is that
  // sequence alone.
  EXPECT_EQ(sent().substr(0, sent().find('f') + 1),
            E + "[" + std::to_string(p.sentRow) + ";" + std::to_string(p.sentCol) + "f");
  EXPECT_EQ(ds.cursorRow, p.rowAfter);
  EXPECT_EQ(ds.cursorCol, p.colAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorPrintPosition,
    ::testing::Values(PositionCase{1, 1, 30, 5, "abc", 23, 5, 23, 8},   // row 30 is 23
                      PositionCase{4, 9, 0, 0, "abc", 4, 9, 4, 12},     // 0 keeps both
                      PositionCase{4, 9, 7, 0, "ab", 7, 9, 7, 11},      // column 0 kept
                      PositionCase{1, 1, 2, 95, "x", 2, 80, 2, 80},     // column 95 is 80
                      PositionCase{1, 1, 3, 60, std::string(40, 'y'), 3, 60, 3, 80},
                      PositionCase{0, 0, 0, 0, "", 1, 1, 1, 1},         // unset: 1,1
                      PositionCase{-4, -2, 0, 0, "", 1, 1, 1, 1}),
    [](const auto& p) {
      return CaseName(p.index, "from" + std::to_string(p.param.startRow) + "_" +
                                   std::to_string(p.param.startCol) + "at" +
                                   std::to_string(p.param.row) + "_" + std::to_string(p.param.col));
    });

struct CentreCase {
  size_t length;
  int16_t col;  // where the text starts
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << "length " << c.length; }

class ColorPrintCentre : public ColorPrintTest, public ::testing::WithParamInterface<CentreCase> {};

// The column is half of 80 minus the length, rounded down and at least 1: length 32 gives 24, 77
// gives 1, and 80 gives 0, raised to 1. At 81 the text no longer fits, so the requested column 33
// is used.
TEST_P(ColorPrintCentre, StartsAtHalfTheGap) {
  ColorPrint(std::string(GetParam().length, 'c'), {.fg = 15, .row = 4, .col = 33, .centre = true});
  EXPECT_EQ(sent().substr(0, sent().find('f') + 1),
            E + "[4;" + std::to_string(GetParam().col) + "f");
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorPrintCentre,
                         ::testing::Values(CentreCase{70, 5}, CentreCase{32, 24},
                                           CentreCase{77, 1}, CentreCase{78, 1},
                                           CentreCase{79, 1}, CentreCase{80, 1},
                                           CentreCase{81, 33},  // too long: not centred
                                           CentreCase{0, 40}),
                         [](const auto& p) {
                           return CaseName(p.index, "length" + std::to_string(p.param.length));
                         });

// Centring must measure the plain form. It has 32 characters, giving column 24; counting the four
// '^' marks as well would give 22.
TEST_F(ColorPrintTest, ContinuePromptCentresOnItsPlainFormWithLightRedKeys) {
  const std::string prompt = "^[SPACE]^ to continue, ^[Q]^ to Quit";
  EXPECT_EQ(PlainForm(prompt), "[SPACE] to continue, [Q] to Quit");
  ColorPrint(prompt, {.fg = 15, .row = 23, .centre = true, .spans = true});
  // A colour change inside a text starts with a reset, so nothing of the previous colour, such as
  // blink, carries over.
  const std::string red = E + "[0m" + E + "[1;31;40m";
  const std::string white = E + "[0m" + E + "[1;37;40m";
  EXPECT_EQ(sent(), E + "[23;24f" + E + "[1;37;40m" + red + "[SPACE]" + white + " to continue, " +
                        red + "[Q]" + white + " to Quit" + E + "[0m");
  EXPECT_EQ(ScreenText(23, 24, 55), "[SPACE] to continue, [Q] to Quit");
  EXPECT_EQ(ScreenAttr(23, 24), 0x0C);
  EXPECT_EQ(ScreenAttr(23, 31), 0x0F);
  EXPECT_EQ(ScreenAttr(23, 45), 0x0C);
  EXPECT_EQ(ds.cursorCol, 56);
}

struct BlinkCase {
  int16_t fg, bg;
  std::string lead;
  uint8_t attr;
};

void PrintTo(const BlinkCase& c, std::ostream* os) { *os << "fg " << c.fg << ", bg " << c.bg; }

class ColorPrintBlink : public ColorPrintTest, public ::testing::WithParamInterface<BlinkCase> {};

// In the attribute byte the top bit is blink, the next three the background and the low four the
// foreground, so 15 on 3 blinking is 0xBF. A bright colour needs two sequences: 5 takes the place
// of the 1, so bold has to be set by one sent before it.
TEST_P(ColorPrintBlink, DarkColoursBlinkAndBrightOnesKeepBold) {
  const BlinkCase& b = GetParam();
  ColorPrint("hi", {.fg = b.fg, .bg = b.bg, .blink = true, .row = 2, .col = 2});
  EXPECT_EQ(sent(), E + "[2;2f" + b.lead + "hi" + E + "[0m");
  EXPECT_EQ(ScreenAttr(2, 2), b.attr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorPrintBlink,
    ::testing::Values(BlinkCase{4, 0, E + "[5;31;40m", 0x84},
                      BlinkCase{7, 1, E + "[5;37;44m", 0x97},
                      BlinkCase{12, 0, E + "[1;31;40m" + E + "[5;31;40m", 0x8C},
                      BlinkCase{15, 3, E + "[1;37;46m" + E + "[5;37;46m", 0xBF}),
    [](const auto& p) {
      return CaseName(p.index,
                      "fg" + std::to_string(p.param.fg) + "bg" + std::to_string(p.param.bg));
    });

// Each print leaves the local console in white on black; the next print's
// colour must still come out on the local screen as on the caller's, which
// only ever saw the sequences.
TEST_F(ColorPrintTest, ColourAfterAnEarlierPrintLooksTheSameOnBothScreens) {
  struct FollowUpCase {
    int16_t firstFg, fg, bg, blink;
    uint8_t attr;
  };
  const FollowUpCase cases[] = {
      {15, 4, 0, 1, 0x84}, {15, 7, 1, 1, 0x97}, {12, 2, 0, 1, 0x82},
      {15, 12, 0, 1, 0x8C}, {14, 4, 0, 0, 0x04}, {9, 15, 3, 1, 0xBF},
  };
  for (const FollowUpCase& c : cases) {
    SCOPED_TRACE("fg " + std::to_string(c.firstFg) + " then fg " + std::to_string(c.fg) +
                 (c.blink ? " blinking" : ""));
    // The earlier print is often bright on purpose. The blinking sequence for a dark colour holds
    // no 0 to switch bold off, so bold left over from it would turn 0x84 into 0x8C.
    ColorPrint("first", c.firstFg, 0, 0, 0, 1, 1, 0, 0, 0, 0);
    sent().clear();
    ColorPrint("hi", c.fg, c.bg, c.blink, 0, 2, 2, 0, 0, 0, 0);
    EXPECT_EQ(ScreenAttr(2, 2), c.attr);
    EXPECT_EQ(ScreenAttr(2, 3), c.attr);
  }
}

TEST_F(ColorPrintTest, BlinkingSpansInThePressEnterPrompt) {
  // A '%' before a code makes its span blink, and '}' is the code for colour 15. The brackets lie
  // outside the spans and stay steady.
  const std::string prompt = " Press (%}ENTER}) to Continue or (%}E}) to Exit ";
  EXPECT_EQ(PlainForm(prompt), " Press (ENTER) to Continue or (E) to Exit ");
  ColorPrint(prompt, {.fg = 15, .row = 23, .col = 20, .spans = true});
  const std::string blinkWhite = E + "[0m" + E + "[1;37;40m" + E + "[5;37;40m";
  const std::string white = E + "[0m" + E + "[1;37;40m";
  EXPECT_EQ(sent(), E + "[23;20f" + E + "[1;37;40m Press (" + blinkWhite + "ENTER" + white +
                        ") to Continue or (" + blinkWhite + "E" + white + ") to Exit " + E +
                        "[0m");
  EXPECT_EQ(ScreenText(23, 20, 61), " Press (ENTER) to Continue or (E) to Exit ");
  EXPECT_EQ(ScreenAttr(23, 28), 0x8F);  // E of ENTER
  EXPECT_EQ(ScreenAttr(23, 33), 0x0F);  // )
  EXPECT_EQ(ScreenAttr(23, 51), 0x8F);  // E
}

// The blink argument does not reach into the span: '@' without a '%' gives steady colour 11. After
// the span the call's own colour is sent again with its blink, or "c" would stay plain after the
// reset.
TEST_F(ColorPrintTest, AfterASpanABlinkingCallResumesBlinking) {
  ColorPrint("a@b@c", {.fg = 2, .blink = true, .row = 1, .col = 1, .spans = true});
  EXPECT_EQ(sent(), E + "[1;1f" + E + "[5;32;40ma" + E + "[0m" + E + "[1;36;40mb" + E + "[0m" + E +
                        "[5;32;40mc" + E + "[0m");
}

struct PlainCase {
  std::string text, plain;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class PlainFormCases : public ColorPrintTest, public ::testing::WithParamInterface<PlainCase> {};

// A code character is markup only when the same one follows later; its '*' and '%' prefixes go
// with it. In "{a{b{" the first two pair up and the third remains as text.
TEST_P(PlainFormCases, MarkupIsRemoved) {
  EXPECT_EQ(PlainForm(GetParam().text), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainFormCases,
    ::testing::Values(PlainCase{"plain text", "plain text"},
                      PlainCase{"a @ b", "a @ b"},              // a lone code stays
                      PlainCase{"50% off *now*", "50% off *now*"},
                      PlainCase{"*^dark^ x", "dark x"},
                      PlainCase{"%*~both~ *%~both~", "both both"},
                      PlainCase{"Please wait while |Kivo BBS| reloads.",
                                "Please wait while Kivo BBS reloads."},
                      PlainCase{"~a@b@c~", "abc"},                 // inner span
                      PlainCase{"{a{b{", "ab{"},                   // third one unpaired
                      PlainCase{"", ""}),
    [](const auto& p) { return CaseName(p.index, p.param.text); });

TEST_F(ColorPrintTest, DarkPrefixGivesTheDarkColour) {
  ColorPrint("*^dark^ x", {.fg = 7, .row = 1, .col = 1, .spans = true});
  // '^' stands for 12 and the '*' prefix takes off 8, giving dark red, 4. The call's own colour is
  // sent first even though no text comes before the span.
  EXPECT_EQ(sent(), E + "[1;1f" + E + "[0;37;40m" + E + "[0m" + E + "[0;31;40mdark" + E + "[0m" +
                        E + "[0;37;40m x" + E + "[0m");
  EXPECT_EQ(ScreenAttr(1, 1), 0x04);
  EXPECT_EQ(ds.cursorCol, 7);
}

TEST_F(ColorPrintTest, LoneCodeCharacterIsPrintedUnchanged) {
  ColorPrint("mail me @ home", {.fg = 15, .row = 1, .col = 1, .spans = true});
  EXPECT_EQ(sent(), E + "[1;1f" + E + "[1;37;40mmail me @ home" + E + "[0m");
}

// With colour off the markup is still removed, and both the colour and the blink of the call are
// dropped. Position and reset do not depend on colorMode.
TEST_F(ColorPrintTest, WithoutColourThePlainFormIsSentBetweenPositionAndReset) {
  ds.colorMode = 0;
  ColorPrint("^[Q]^ to Quit", {.fg = 9, .blink = true, .row = 3, .col = 4, .spans = true});
  EXPECT_EQ(sent(), E + "[3;4f[Q] to Quit" + E + "[0m");
}

TEST_F(ColorPrintTest, ColourModeOffForcesWhiteOnBlack) {
  ds.colorMode = 0;
  EXPECT_EQ(ColorSequence(4, 1), E + "[1;37;40m");
  // -1 counts as on as well as any positive setting would have to, so the mode must not be tested
  // with a comparison against 1.
  ds.colorMode = -1;
  // PC and ANSI numbers swap red and blue: foreground 4 is red, sent as 31, and background 1 is
  // blue, sent as 44.
  EXPECT_EQ(ColorSequence(4, 1), E + "[0;31;44m");
  EXPECT_EQ(ColorSequence(11, 6), E + "[1;36;43m");
  EXPECT_EQ(ColorSequence(99, 9), E + "[1;37;40m");  // out of the tables
  EXPECT_EQ(ColorSequence(-1, -1), E + "[1;37;40m");
}

// An empty text must still move the cursor, both at the caller and in ds, because later output may
// rely on the position.
TEST_F(ColorPrintTest, EmptyTextStillPositionsTheCaller) {
  ColorPrint("", {.fg = 15, .row = 3, .col = 4});
  EXPECT_EQ(sent(), E + "[3;4f" + E + "[1;37;40m" + E + "[0m");
  sent().clear();
  ds.colorMode = 0;
  ColorPrint("", {.fg = 15, .row = 5, .col = 6});
  EXPECT_EQ(sent(), E + "[5;6f" + E + "[0m");
  EXPECT_EQ(ds.cursorRow, 5);
  EXPECT_EQ(ds.cursorCol, 6);
}

// rawOutput works for one call only. The first print sends "@x@" as it stands and clears the flag,
// so the same call made again treats the '@' pair as markup.
TEST_F(ColorPrintTest, RawOutputEchoesCodesLiterallyOnce) {
  ds.rawOutput = 1;
  ColorPrint("@x@", {.fg = 15, .row = 1, .col = 1, .spans = true});
  EXPECT_EQ(sent(), E + "[1;1f" + E + "[1;37;40m@x@" + E + "[0m");
  EXPECT_EQ(ds.rawOutput, 0);
  sent().clear();
  ColorPrint("@x@", {.fg = 15, .row = 1, .col = 1, .spans = true});
  EXPECT_EQ(sent().find('@'), std::string::npos);

  ds.rawOutput = 1;
  ColorPrint("z", {.fg = 15, .row = 1, .col = 1});
  EXPECT_EQ(ds.rawOutput, 0);  // cleared whatever the codes setting
}

TEST_F(ColorPrintTest, CaseConversionIsWrittenBack) {
  // The converted text is stored back into the caller's string. Only ASCII letters change; the
  // bytes 0x84 and 0x94 must come through both conversions untouched.
  std::string answer = "Abc-xyz \x84\x94";
  ColorPrint(answer, {.fg = 15, .row = 1, .col = 1, .letterCase = LetterCase::Upper});
  EXPECT_EQ(answer, "ABC-XYZ \x84\x94");
  EXPECT_NE(sent().find("ABC-XYZ"), std::string::npos);
  ColorPrint(answer, {.fg = 15, .row = 1, .col = 1, .letterCase = LetterCase::Lower});
  EXPECT_EQ(answer, "abc-xyz \x84\x94");
  ColorPrint(answer, 15, 0, 0, 0, 1, 1, 0, 0, 2, 0);
  EXPECT_EQ(answer, "abc-xyz \x84\x94");
}

// The bell byte is the last thing sent, after the colour reset. Neither local counter may move:
// one counts LocalBeep calls, the other bells written through the interpreter.
TEST_F(ColorPrintTest, BeepGoesToTheCallerOnly) {
  ColorPrint("x", {.fg = 15, .beep = true, .row = 1, .col = 1});
  EXPECT_EQ(sent().back(), '\a');
  EXPECT_EQ(LocalBeepCount(), 0);
  EXPECT_EQ(LocalInterpreter().bellCount(), 0);
}

// Local mode silences every path to the link: text, beep, the newline argument and separate
// NewLines calls. The text still appears on the local screen.
TEST_F(ColorPrintTest, LocalModeSendsNothing) {
  ds.localMode = 1;
  ColorPrint("local only", {.fg = 14, .beep = true, .row = 2, .col = 3, .newline = true});
  NewLines(3);
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(LocalBeepCount(), 0);
  EXPECT_EQ(ScreenText(2, 3, 12), "local only");
}

TEST_F(ColorPrintTest, MirrorOffLeavesTheLocalScreenAlone) {
  ds.screenDisplay = 0;
  ColorPrint("remote", {.fg = 15, .row = 2, .col = 3});
  EXPECT_EQ(ScreenText(2, 3, 8), "      ");
  EXPECT_NE(sent().find("remote"), std::string::npos);
}

TEST_F(ColorPrintTest, NewlineArgumentEndsTheLine) {
  ColorPrint("abc", {.fg = 15, .row = 4, .col = 10, .newline = true});
  EXPECT_EQ(sent().substr(sent().size() - 2), "\r\n");
  EXPECT_EQ(ds.cursorRow, 5);
  EXPECT_EQ(ds.cursorCol, 1);
}

// lastInput matters because a lone "\r" there changes how many line breaks go out at the bottom
// row.
struct NewLinesCase {
  int16_t startRow;
  int16_t count;
  std::string lastInput;
  int breaksSent;
  int16_t rowAfter;
};

void PrintTo(const NewLinesCase& c, std::ostream* os) {
  *os << c.count << " at row " << c.startRow << " after " << ::testing::PrintToString(c.lastInput);
}

class NewLinesRows : public ColorPrintTest, public ::testing::WithParamInterface<NewLinesCase> {};

// A break made at row 23 is sent twice, unless lastInput is exactly one "\r". From row 22 with
// count 3, the first break reaches row 23 and sends one, and the other two send two each, making
// 5. A count below 1 sends nothing and leaves the column at 17.
TEST_P(NewLinesRows, KeepTheRowWithinTheCallersScreen) {
  const NewLinesCase& n = GetParam();
  ds.cursorRow = n.startRow;
  ds.cursorCol = 17;
  ds.lastInput = n.lastInput;
  NewLines(n.count);
  std::string expected;
  for (int i = 0; i < n.breaksSent; ++i) expected += "\r\n";
  EXPECT_EQ(sent(), expected);
  EXPECT_EQ(ds.cursorRow, n.rowAfter);
  EXPECT_EQ(ds.cursorCol, n.count < 1 ? 17 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewLinesRows,
                         ::testing::Values(NewLinesCase{22, 3, "", 5, 23},
                                           NewLinesCase{22, 3, "\r", 3, 23},
                                           NewLinesCase{22, 3, "\r\r", 5, 23},
                                           NewLinesCase{5, 2, "", 2, 7},
                                           NewLinesCase{23, 1, "x", 2, 23},
                                           NewLinesCase{9, 0, "", 0, 9},
                                           NewLinesCase{9, -4, "", 0, 9}),
                         [](const auto& p) {
                           return CaseName(p.index, "row" + std::to_string(p.param.startRow) +
                                                        "count" + std::to_string(p.param.count));
                         });

TEST_F(ColorPrintTest, LocalLineBreaksNeverScrollTheStatusRows) {
  // The window is opened over rows 24 and 25 first, so NewLines has to narrow it by itself to keep
  // the 'S' in place.
  LocalSetWindow(1, 25);
  LocalPutCell(24, 1, 'S', 0x70);
  LocalPutCell(2, 1, 'A', 0x07);
  LocalGotoXY(23, 1);
  ds.cursorRow = 23;
  NewLines(1);
  EXPECT_EQ(LocalScreen().At(24, 1).ch, 'S');
  EXPECT_EQ(LocalScreen().At(1, 1).ch, 'A');  // scrolled inside rows 1-23
  EXPECT_EQ(LocalScreen().windowBottom(), 25);  // the window is given back
}

// The colour printing algorithm as written, one deletion and one rebuilt
// string at a time, to compare the library's single pass against.
struct Reference {
  static bool IsCode(char c) { return std::string_view("~`@^|{}").find(c) != std::string::npos; }
  // The order of the characters is the colour table: '~' is 9, '^' is 12 and '}' is 15. The
  // argument must be a code character, or find returns npos and the sum is meaningless.
  static int16_t Colour(char c) {
    return static_cast<int16_t>(9 + std::string_view("~`@^|{}").find(c));
  }
  // Expects t to begin with the colour sequence, which is 10 characters long with its intensity
  // digit at index 2. For a bright colour a second copy goes in front, so index 12 is the same
  // digit in the later copy; the first keeps its 1 for bold.
  static std::string Patched(std::string t, int16_t fg, int16_t bg, bool blink) {
    const std::string seq = ColorSequence(fg, bg);
    if (!blink) return t;
    if (fg > 7) {
      t = seq + t;
      t[12] = '5';
    } else {
      t[2] = '5';
    }
    return t;
  }
  // The length test comes first, so this may be called with an index past the end and simply
  // answers false.
  static bool Prefix3(const std::string& p, size_t i) {
    return i + 2 < p.size() &&
           ((p[i] == '%' && p[i + 1] == '*') || (p[i] == '*' && p[i + 1] == '%')) &&
           IsCode(p[i + 2]);
  }
  static bool Prefix2(const std::string& p, size_t i) {
    return i + 1 < p.size() && (p[i] == '*' || p[i] == '%') && IsCode(p[i + 1]);
  }

  std::string coloured, plain;

  // Works on two strings. The first part strips prefixed codes from the plain text; the loop then
  // turns one pair at a time into sequences in t and deletes the matching codes from p.
  Reference(const std::string& text, int16_t fg, int16_t bg, bool blink) {
    std::string t = Patched(ColorSequence(fg, bg) + text, fg, bg, blink);
    std::string p = text;
    const size_t star = p.find('*'), pct = p.find('%');
    if (star != std::string::npos || pct != std::string::npos) {
      size_t start = 0;
      if (star != std::string::npos && pct != std::string::npos) start = std::min(star, pct);
      // Keeps the original length although p shrinks; the bounds tests in Prefix3 and Prefix2 make
      // the surplus rounds do nothing.
      const size_t end = p.size();
      for (size_t i = start; i < end; ++i) {
        if (Prefix3(p, i)) p.erase(i, 3);
        // Tested at the same index right after the longer prefix, so text that has just moved up
        // is seen too: "*%~*@x" becomes "*@x" and then "x" in one round.
        if (Prefix2(p, i)) p.erase(i, 2);
      }
    }
    size_t scan = 0;
    for (;;) {
      // Passes over a code with no later partner, which therefore stays in the output as ordinary
      // text.
      size_t o = scan;
      while (o < t.size() && !(IsCode(t[o]) && t.find(t[o], o + 1) != std::string::npos)) ++o;
      if (o >= t.size()) break;
      const char code = t[o];
      const size_t e = t.find(code, o + 1);
      int16_t k = Colour(code);
      // A prefixed opening code has already left p, so there may be only one to delete: "*^dark^"
      // is "dark^" by now, and the second search finds nothing.
      for (int n = 0; n < 2; ++n)
        if (size_t at = p.find(code); at != std::string::npos) p.erase(at, 1);
      size_t prefix = 0;
      bool spanBlink = false;
      // Both two-character prefixes are tried before the single ones, or "%*~" would match on '*'
      // alone and lose its blink. Looking back from o stays in bounds because t starts with a
      // 10-character sequence that holds no code character.
      if (o >= 2 && ((t[o - 2] == '%' && t[o - 1] == '*') || (t[o - 2] == '*' && t[o - 1] == '%'))) {
        k = static_cast<int16_t>(k - 8);
        spanBlink = true;
        prefix = 2;
      } else if (t[o - 1] == '*') {
        k = static_cast<int16_t>(k - 8);
        prefix = 1;
      } else if (t[o - 1] == '%') {
        spanBlink = true;
        prefix = 1;
      }
      const std::string before = t.substr(0, o - prefix);
      const std::string inner = t.substr(o + 1, e - o - 1);
      const std::string after = t.substr(e + 1);
      const std::string span = Patched(ColorSequence(k, bg) + inner, k, bg, spanBlink);
      // The rest returns to the colour of the call, not to that of an enclosing span: in "~a@b@c~"
      // the "c" is no longer in the '~' colour.
      const std::string rest = Patched(ColorSequence(fg, bg) + after, fg, bg, blink);
      t = before + "\x1b[0m" + span + "\x1b[0m" + rest;
      // This index now lies inside the inserted reset, so the scan goes on through the span's own
      // text and finds pairs nested in it.
      scan = o + 1;
    }
    coloured = t;
    plain = p;
  }
};

TEST_F(ColorPrintTest, AgreesWithTheStepByStepAlgorithmOnRandomMarkup) {
  // The fixed seed and plain remainders give the same texts on each run and platform; the standard
  // distributions may differ between libraries.
  std::mt19937 rng(1994);
  // Prefix characters are repeated to make them frequent, so that stacked and stray prefixes turn
  // up often in texts of at most 23 characters.
  const std::string alphabet = "~@^}{*%%**ab ";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t length = rng() % 24;
    for (size_t i = 0; i < length; ++i) text += alphabet[rng() % alphabet.size()];
    const auto fg = static_cast<int16_t>(rng() % 16);
    const auto bg = static_cast<int16_t>(rng() % 8);
    const bool blink = rng() % 3 == 0;
    const Reference want(text, fg, bg, blink);

    sent().clear();
    ColorPrint(text, fg, bg, blink ? 1 : 0, 0, 1, 1, 0, 0, 0, 1);
    // Reference holds only what lies between position and reset, so both are added here. ASSERT
    // stops at the first text that differs and prints it.
    ASSERT_EQ(sent(), E + "[1;1f" + want.coloured + E + "[0m") << "text: " << text;
    ASSERT_EQ(PlainForm(text), want.plain) << "text: " << text;
  }
}

TEST_F(ColorPrintTest, HugeRunsOfCodeCharactersFinish) {
  // Names from drop files made of nothing but markup: a quadratic pass would
  // not finish here in any reasonable time.
  std::string pairs;
  for (int i = 0; i < 20000; ++i) pairs += "~a";
  // The 20000 '~' form 10000 pairs that enclose every second "a", so all the letters remain and
  // all the marks go.
  EXPECT_EQ(PlainForm(pairs), std::string(20000, 'a'));
  ColorPrint(pairs, {.fg = 15, .row = 1, .col = 1, .spans = true});
  // Each span costs about 30 bytes with its two resets and two colour sequences, some 300,000 in
  // all, well under the limit of 1,200,000. The limit catches output that grows faster than the
  // input.
  EXPECT_LT(sent().size(), pairs.size() * 30);
  EXPECT_EQ(ds.cursorCol, 80);

  std::string mixed;
  // Cycles through seven characters, so prefixes, pairs and nested spans overlap over the whole
  // length.
  for (int i = 0; i < 60000; ++i) mixed += "%~*@^|{"[i % 7];
  sent().clear();
  ColorPrint(mixed, {.fg = 12, .bg = 1, .blink = true, .row = 1, .col = 1, .spans = true});
  // A bright blinking colour takes two sequences instead of one, hence a wider limit for each
  // input character than above.
  EXPECT_LT(sent().size(), mixed.size() * 60);
}

}  // namespace
}  // namespace door::test
