// Bytes in, screen out: the local console's ANSI interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "console/ansi_interpreter.h"
#include "console/screen.h"

namespace door {
namespace {

struct Text {
  int row, col;
  std::string text;
};

struct AttrAt {
  int row, col;
  uint8_t attr;
};

struct Case {
  const char* name;
  std::string bytes;
  int row, col;               // cursor afterwards
  std::vector<Text> texts;    // expected characters
  std::vector<AttrAt> attrs;  // expected attributes
  int windowBottom = 25;
  int bells = 0;
  bool writesStatusRows = false;  // else rows 24-25 must be kept when the window is 1-23
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A model with each status row filled with its own letter, so a wrong
// scroll or a stray write there shows.
void MarkStatusRows(ScreenModel& s) {
  for (int c = 1; c <= ScreenModel::kCols; ++c) {
    s.Put(24, c, Cell{'x', 0x70});
    s.Put(25, c, Cell{'y', 0x70});
  }
}

std::string Row(const ScreenModel& s, int row, int col, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += static_cast<char>(s.At(row, col + static_cast<int>(i)).ch);
  return out;
}

const std::string kEsc = "\x1b";

const Case kCases[] = {
    {"PlainText", "AB", 1, 3, {{1, 1, "AB "}}, {{1, 1, 0x07}}},
    {"CrLf", "AB\r\nC", 2, 2, {{1, 1, "AB"}, {2, 1, "C"}}, {}},
    {"LfKeepsColumn", "AB\nC", 2, 4, {{2, 3, "C"}}, {}},
    {"BackspaceMovesWithoutErasing", "AB\b", 1, 2, {{1, 1, "AB"}}, {}},
    {"BackspaceStopsAtColumnOne", "\b\bA", 1, 2, {{1, 1, "A"}}, {}},
    {"TabToNextStop", "A\tB\tC", 1, 18, {{1, 1, "A       B       C"}}, {}},
    {"TabNearTheEdgeStopsAtColumn80", "\x1b[1;79H\t\tZ", 2, 1, {{1, 80, "Z"}}, {}},
    {"BellIsCountedNotShown", "A\aB", 1, 3, {{1, 1, "AB"}}, {}, 25, 1},
    {"ControlCharactersShowTheirGlyphs", "\x01\x0c\x1a\x7f", 1, 5, {{1, 1, "\x01\x0c\x1a\x7f"}}, {}},
    {"CursorPosition", "\x1b[5;10HX", 5, 11, {{5, 10, "X"}}, {}},
    {"CursorPositionF", "\x1b[7;3fX", 7, 4, {{7, 3, "X"}}, {}},
    {"CursorPositionDefaultsToHome", "AB\x1b[HX", 1, 2, {{1, 1, "XB"}}, {}},
    {"CursorPositionMissingRow", "\x1b[;5HX", 1, 6, {{1, 5, "X"}}, {}},
    {"CursorPositionZeroMeansOne", "\x1b[0;0HX", 1, 2, {{1, 1, "X"}}, {}},
    {"CursorPositionClampsToScreenNotWindow", "\x1b[99;99H", 25, 80, {}, {}, 23},
    {"CursorMovesWithCounts", "\x1b[10;10H\x1b[2A\x1b[3B\x1b[4C\x1b[5D", 11, 9, {}, {}},
    {"CursorMoveDefaultsToOne", "\x1b[10;10H\x1b[A\x1b[C", 9, 11, {}, {}},
    {"CursorMoveZeroMeansOne", "\x1b[10;10H\x1b[0D", 10, 9, {}, {}},
    {"CursorUpStopsAtRowOne", "\x1b[3;3H\x1b[10A", 1, 3, {}, {}},
    {"CursorDownStopsAtScreenBottom", "\x1b[40B", 25, 1, {}, {}, 23},
    {"CursorForwardStopsAtColumn80", "\x1b[100C", 1, 80, {}, {}},
    {"CursorBackStopsAtColumnOne", "\x1b[5;5H\x1b[100D", 5, 1, {}, {}},
    {"SaveAndRestore", "\x1b[4;6H\x1b[s\x1b[20;1HZ\x1b[uY", 4, 7, {{4, 6, "Y"}, {20, 1, "Z"}}, {}},
    {"RestoreWithoutSaveGoesHome", "\x1b[4;6H\x1b[uY", 1, 2, {{1, 1, "Y"}}, {}},
    {"EraseDisplayAllHomesInCurrentColour",
     "ABC\x1b[20;5HD\x1b[44m\x1b[2J",
     1, 1, {{1, 1, "   "}, {20, 5, " "}, {25, 80, " "}},
     {{1, 1, 0x17}, {25, 80, 0x17}}},
    {"EraseDisplayToEnd", "AAAA\r\nBBBB\x1b[1;3H\x1b[J", 1, 3, {{1, 1, "AA  "}, {2, 1, "    "}}, {}},
    {"EraseDisplayToStart", "AAAA\r\nBBBB\x1b[2;2H\x1b[1J", 2, 2, {{1, 1, "    "}, {2, 1, "  BB"}}, {}},
    {"EraseLineToEnd", "ABCDE\x1b[1;3H\x1b[K", 1, 3, {{1, 1, "AB   "}}, {}},
    {"EraseLineToStart", "ABCDE\x1b[1;3H\x1b[1K", 1, 3, {{1, 1, "   DE"}}, {}},
    {"EraseLineWhole", "ABCDE\x1b[1;3H\x1b[41m\x1b[2K", 1, 3, {{1, 1, "     "}}, {{1, 1, 0x47}, {1, 80, 0x47}}},
    {"WrapAtColumn80", "\x1b[1;79HABC", 2, 2, {{1, 79, "AB"}, {2, 1, "C"}}, {}},
    {"WriteInColumn80MovesToNextRow", "\x1b[3;80HA", 4, 1, {{3, 80, "A"}}, {}},
    {"LfAtWindowBottomScrollsOnlyTheWindow",
     "top\x1b[23;1Hlast\n", 23, 5, {{1, 1, "   "}, {22, 1, "last"}, {23, 1, "    "}}, {}, 23},
    {"WrapAtWindowBottomScrolls",
     "\x1b[23;80HAB", 23, 2, {{22, 80, "A"}, {23, 1, "B"}}, {}, 23},
    {"LfBelowTheWindowStopsAtLastRow",
     "\x1b[24;1H\n\nZ", 25, 2, {{25, 1, "Zy"}, {24, 1, "xx"}, {23, 1, " "}}, {}, 23, 0, true},
    {"MusicSwallowedToItsEnd", "\x1b[MFT120L8CDEFG\x0eX", 1, 2, {{1, 1, "X "}}, {}},
    {"MusicEndedByAnEscape", "\x1b[MT120CDE\x1b[2;2HX", 2, 3, {{1, 1, " "}, {2, 2, "X"}}, {}},
    {"MusicGivesUpAfterItsBound",
     "\x1b[M" + std::string(AnsiInterpreter::kMaxMusicBytes, 'C') + "X", 1, 2, {{1, 1, "X "}}, {}},
    {"DeleteLineWithCountIsNoMusic", "\x1b[2MAB", 1, 3, {{1, 1, "AB"}}, {}},
    {"UnknownFinalSwallowed", "\x1b[5zAB", 1, 3, {{1, 1, "AB "}}, {}},
    {"PrivateSequenceSwallowed", "\x1b[?25lA\x1b[=7hB", 1, 3, {{1, 1, "AB "}}, {}},
    {"IntermediateSequenceSwallowed", "\x1b[1 qAB", 1, 3, {{1, 1, "AB "}}, {}},
    {"ColonParametersDiscarded", "\x1b[38:5:1mX", 1, 2, {{1, 1, "X "}}, {{1, 1, 0x07}}},
    {"TooManyParametersDropTheSequence",
     "\x1b[" + [] { std::string s; for (int i = 0; i < 40; ++i) s += "1;"; return s; }() + "31mX",
     1, 2, {{1, 1, "X "}}, {{1, 1, 0x07}}},
    {"HugeParameterIsCapped", "\x1b[99999999999999999999999CX", 2, 1, {{1, 80, "X"}}, {}},
    {"EscEscStartsAgain", "\x1b\x1b[31mX", 1, 2, {{1, 1, "X "}}, {{1, 1, 0x04}}},
    {"EscWithOtherByteSwallowsIt", "\x1bQAB", 1, 3, {{1, 1, "AB "}}, {}},
    {"EscCharsetDesignationSwallowed", "\x1b(BAB", 1, 3, {{1, 1, "AB "}}, {}},
    {"TruncatedSequenceThenText", "\x1b[1;3Hello", 1, 7, {{1, 1, "  ello"}}, {}},
    {"CancelAbandonsSequence", "\x1b[1;\x18" "AB", 1, 3, {{1, 1, "AB "}}, {}},
    // The transitions every sequence state shares: CAN and SUB abandon the
    // sequence, ESC starts a new one, another control runs where it stands.
    {"CancelInEscape", "\x1b\x18" "AB", 1, 3, {{1, 1, "AB "}}, {}},
    {"SubInEscapeIntermediate", "\x1b \x1a" "AB", 1, 3, {{1, 1, "AB "}}, {}},
    {"SubInCsi", "\x1b[2\x1a" "AB", 1, 3, {{1, 1, "AB "}}, {}},
    {"CancelInDiscard", "\x1b[:\x18" "AB", 1, 3, {{1, 1, "AB "}}, {}},
    {"EscRestartsFromEscapeIntermediate", "\x1b \x1b[3CX", 1, 5, {{1, 1, "   X "}}, {}},
    {"EscRestartsFromDiscard", "\x1b[:\x1b[3CX", 1, 5, {{1, 1, "   X "}}, {}},
    {"ControlRunsInEscapeIntermediate", "AB\x1b \rCD", 1, 2, {{1, 1, "DB"}}, {}},
    {"ControlRunsInDiscard", "AB\x1b[:\rmX", 1, 2, {{1, 1, "XB"}}, {}},
    {"HighBytesInsideSequenceIgnored", "\x1b[\xb0" "34mX", 1, 2, {{1, 1, "X "}}, {{1, 1, 0x01}}},
    {"ControlInsideSequenceActs", "\x1b[2\r;3HX", 2, 4, {{2, 3, "X"}}, {}},
};

class AnsiCases : public ::testing::TestWithParam<Case> {
 protected:
  // Runs the case's bytes on a fresh model, cut into the given pieces.
  static void Run(const Case& c, ScreenModel& s, AnsiInterpreter& in, const std::vector<size_t>& cuts) {
    s.SetWindow(1, c.windowBottom);
    MarkStatusRows(s);
    size_t from = 0;
    for (size_t cut : cuts) {
      in.Feed(std::string_view(c.bytes).substr(from, cut - from));
      from = cut;
    }
    in.Feed(std::string_view(c.bytes).substr(from));
  }
};

TEST_P(AnsiCases, ScreenAfterBytes) {
  const Case& c = GetParam();
  ScreenModel s;
  AnsiInterpreter in(s);
  Run(c, s, in, {});
  EXPECT_EQ(s.row(), c.row);
  EXPECT_EQ(s.col(), c.col);
  for (const Text& t : c.texts) {
    EXPECT_EQ(Row(s, t.row, t.col, t.text.size()), t.text) << "at " << t.row << "," << t.col;
  }
  for (const AttrAt& a : c.attrs) {
    EXPECT_EQ(s.At(a.row, a.col).attr, a.attr) << "at " << a.row << "," << a.col;
  }
  EXPECT_EQ(in.bellCount(), c.bells);
  if (c.windowBottom == 23 && !c.writesStatusRows) {
    EXPECT_EQ(Row(s, 24, 1, 80), std::string(80, 'x'));
    EXPECT_EQ(Row(s, 25, 1, 80), std::string(80, 'y'));
  }
}

// The parser's state survives a write that ends anywhere in a sequence.
TEST_P(AnsiCases, SameScreenWhenSplitAnywhere) {
  const Case& c = GetParam();
  ScreenModel whole;
  AnsiInterpreter wholeIn(whole);
  Run(c, whole, wholeIn, {});
  for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
    ScreenModel s;
    AnsiInterpreter in(s);
    Run(c, s, in, {cut});
    ASSERT_EQ(s.cells(), whole.cells()) << "split at " << cut;
    ASSERT_EQ(s.row(), whole.row()) << "split at " << cut;
    ASSERT_EQ(s.col(), whole.col()) << "split at " << cut;
    ASSERT_EQ(s.attr(), whole.attr()) << "split at " << cut;
  }
  ScreenModel s;
  AnsiInterpreter in(s);
  std::vector<size_t> everyByte;
  for (size_t i = 1; i < c.bytes.size(); ++i) everyByte.push_back(i);
  Run(c, s, in, everyByte);
  EXPECT_EQ(s.cells(), whole.cells());
  EXPECT_EQ(s.attr(), whole.attr());
}

INSTANTIATE_TEST_SUITE_P(Sequences, AnsiCases, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct SgrCase {
  std::string bytes;
  uint8_t attr;
};

void PrintTo(const SgrCase& c, std::ostream* os) {
  for (char ch : c.bytes) {
    if (ch == '\x1b')
      *os << "ESC";
    else
      *os << ch;
  }
}

class SgrCases : public ::testing::TestWithParam<SgrCase> {};

TEST_P(SgrCases, Attribute) {
  ScreenModel s;
  AnsiInterpreter in(s);
  in.Feed(GetParam().bytes);
  EXPECT_EQ(s.attr(), GetParam().attr) << "bytes " << GetParam().bytes.substr(1);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, SgrCases,
    ::testing::Values(
        SgrCase{"\x1b[1;32;44m\x1b[0m", 0x07}, SgrCase{"\x1b[31m\x1b[m", 0x07},
        SgrCase{"\x1b[1m", 0x0F}, SgrCase{"\x1b[5m", 0x87},
        // ANSI colour order to PC colour numbers.
        SgrCase{"\x1b[30m", 0x00}, SgrCase{"\x1b[31m", 0x04}, SgrCase{"\x1b[32m", 0x02},
        SgrCase{"\x1b[33m", 0x06}, SgrCase{"\x1b[34m", 0x01}, SgrCase{"\x1b[35m", 0x05},
        SgrCase{"\x1b[36m", 0x03}, SgrCase{"\x1b[37m", 0x07},
        SgrCase{"\x1b[40m", 0x07}, SgrCase{"\x1b[41m", 0x47}, SgrCase{"\x1b[42m", 0x27},
        SgrCase{"\x1b[43m", 0x67}, SgrCase{"\x1b[44m", 0x17}, SgrCase{"\x1b[45m", 0x57},
        SgrCase{"\x1b[46m", 0x37}, SgrCase{"\x1b[47m", 0x77},
        SgrCase{"\x1b[1;5;32;41m", 0xCA}, SgrCase{"\x1b[1;33;44m", 0x1E},
        SgrCase{"\x1b[31m\x1b[0;32m", 0x02},
        SgrCase{"\x1b[22m", 0x07}, SgrCase{"\x1b[1m\x1b[22m", 0x07},
        SgrCase{"\x1b[5m\x1b[25m", 0x07},
        SgrCase{"\x1b[31;44m\x1b[39m", 0x17}, SgrCase{"\x1b[31;44m\x1b[49m", 0x04},
        // Reverse swaps the colours, keeping intensity and blink with the text.
        SgrCase{"\x1b[7m", 0x70}, SgrCase{"\x1b[1;31;7m", 0x48},
        SgrCase{"\x1b[7m\x1b[27m", 0x07}, SgrCase{"\x1b[7m\x1b[32m", 0x20},
        // Concealed text takes its background colour.
        SgrCase{"\x1b[8m", 0x00}, SgrCase{"\x1b[1;37;44;8m", 0x11},
        SgrCase{"\x1b[8m\x1b[0m", 0x07},
        SgrCase{"\x1b[1;2;3;4;6;9;38;90m", 0x0F}),
    [](const auto& p) { return test::CaseName(p.index, "ESC" + p.param.bytes.substr(1)); });

// A colour set directly (LocalColor) colours the text after it, but the next
// sequence goes on from the sequences before, as on the caller's terminal,
// which never saw the direct colour.
TEST(AnsiInterpreter, SgrGoesOnFromTheSequencesNotFromADirectColour) {
  struct DirectColourCase {
    const char* before;
    uint8_t direct;
    const char* after;
    uint8_t attr;
  };
  const DirectColourCase cases[] = {
      {"\x1b[1;37;40mA\x1b[0m", 0x0F, "\x1b[5;31;40m", 0x84},
      {"\x1b[0m", 0x0F, "\x1b[5m", 0x87},
      {"\x1b[7m", 0x1E, "\x1b[31m", 0x40},
      {"\x1b[1;33;44m", 0x07, "\x1b[32m", 0x1A},
  };
  for (const DirectColourCase& c : cases) {
    SCOPED_TRACE(std::string("ESC") + (c.before + 1) + " then ESC" + (c.after + 1));
    ScreenModel s;
    AnsiInterpreter in(s);
    in.Feed(c.before);
    s.SetAttr(c.direct);
    in.Feed("x");
    EXPECT_EQ(s.At(s.row(), s.col() - 1).attr, c.direct);
    in.Feed(c.after);
    EXPECT_EQ(s.attr(), c.attr);
  }
}

TEST(AnsiInterpreter, ResetReturnsToGroundState) {
  ScreenModel s;
  AnsiInterpreter in(s);
  in.Feed("\a\x1b[12");
  in.Reset();
  in.Feed("X");
  EXPECT_EQ(s.At(1, 1).ch, 'X');
  EXPECT_EQ(in.bellCount(), 0);
}

// A page of ANSI art: a double-line box in colour, text placed by cursor
// moves, a line that wraps at column 80, then enough lines to scroll the
// door's window (rows 1-23) while the status rows 24-25 stay as they were.
TEST(AnsiInterpreter, ArtPageDrawnCorrectly) {
  std::string page;
  // The box, rows 3-5, columns 10-19, bright yellow on blue.
  page += "\x1b[3;10H\x1b[1;33;44m\xc9" + std::string(8, '\xcd') + "\xbb";
  page += "\x1b[4;10H\xba\x1b[0;37;44m Kivo!  \x1b[1;33m\xba";
  page += "\x1b[5;10H\xc8" + std::string(8, '\xcd') + "\xbc\x1b[0m";
  // Text right of the box by relative moves, then a 90-character wrap.
  page += "\x1b[2A\x1b[5C\x1b[5;31mhot\x1b[0m";
  page += "\x1b[8;1H" + std::string(80, '\xb1') + std::string(10, '\xdb');
  // A line on row 1, then the window's bottom and two more lines: two scrolls.
  page += "\x1b[1;1Hgone\x1b[23;1Hbottom\r\n\r\nend";

  // Drawn once whole and once a byte at a time: the same screen.
  for (bool byByte : {false, true}) {
    ScreenModel s;
    AnsiInterpreter in(s);
    s.SetWindow(1, 23);
    in.Feed("\x1b[2J");
    MarkStatusRows(s);
    if (byByte) {
      for (char ch : page) in.Feed(ch);
    } else {
      in.Feed(page);
    }
    SCOPED_TRACE(byByte ? "byte by byte" : "whole");
    // Everything in the window moved up two rows.
    EXPECT_EQ(Row(s, 1, 1, 9), std::string(9, ' '));
    EXPECT_EQ(Row(s, 1, 10, 10), "\xc9" + std::string(8, '\xcd') + "\xbb");
    EXPECT_EQ(Row(s, 2, 10, 10), "\xba Kivo!  \xba");
    EXPECT_EQ(Row(s, 3, 10, 10), "\xc8" + std::string(8, '\xcd') + "\xbc");
    EXPECT_EQ(s.At(1, 10).attr, 0x1E);
    EXPECT_EQ(s.At(2, 11).attr, 0x17);
    EXPECT_EQ(s.At(2, 19).attr, 0x1E);
    EXPECT_EQ(Row(s, 1, 25, 3), "hot");
    EXPECT_EQ(s.At(1, 25).attr, 0x84);
    EXPECT_EQ(s.At(1, 28).attr, 0x07);
    EXPECT_EQ(Row(s, 6, 1, 80), std::string(80, '\xb1'));
    EXPECT_EQ(Row(s, 7, 1, 11), std::string(10, '\xdb') + " ");
    EXPECT_EQ(Row(s, 21, 1, 6), "bottom");
    EXPECT_EQ(Row(s, 22, 1, 1), " ");
    EXPECT_EQ(Row(s, 23, 1, 4), "end ");
    EXPECT_EQ(s.row(), 23);
    EXPECT_EQ(s.col(), 4);
    EXPECT_EQ(Row(s, 24, 1, 80), std::string(80, 'x'));
    EXPECT_EQ(Row(s, 25, 1, 80), std::string(80, 'y'));
  }
}

// The status rows outside the window never move while the page scrolls.
TEST(AnsiInterpreter, ScrollingTextLeavesStatusRows) {
  ScreenModel s;
  AnsiInterpreter in(s);
  s.SetWindow(1, 23);
  MarkStatusRows(s);
  for (int i = 0; i < 60; ++i) in.Feed("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(Row(s, 22, 1, 7), "line 59");
  EXPECT_EQ(Row(s, 1, 1, 7), "line 38");
  EXPECT_EQ(Row(s, 24, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(Row(s, 25, 1, 80), std::string(80, 'y'));
}

// Long runs of characters and parameter lists are taken in whole pieces from
// a write; the screen must be the one the same bytes give one at a time.
// The stream mixes runs that cross column 80 and the window's bottom, every
// byte value, controls inside runs and inside sequences, overlong parameter
// lists and broken sequences.
TEST(AnsiInterpreter, WholeWritesDrawAsByteByByte) {
  std::mt19937 random(437);
  auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const std::string pieces[] = {"\x1b[", ";", "m", "H", "\x1b[5;31m", "\x1b[2J", "\x1b[K",
                                "\r\n", "\r", "\n", "\b", "\t", "\a", "\x18", "\x1b[s",
                                "\x1b[u", "\x1b[10C", "\x1b[3A", "\x1b[M", "\x0e", "\x1b[=7h"};
  std::string stream;
  while (stream.size() < 200000) {
    switch (pick(4)) {
      case 0: stream += pieces[pick(std::size(pieces))]; break;
      case 1: stream += std::to_string(pick(120)); break;
      case 2: stream += static_cast<char>(pick(256)); break;
      default: stream.append(1 + pick(200), static_cast<char>(0x20 + pick(0xe0))); break;
    }
  }
  ScreenModel bytewise;
  AnsiInterpreter bytewiseIn(bytewise);
  ScreenModel pieced;
  AnsiInterpreter piecedIn(pieced);
  for (ScreenModel* s : {&bytewise, &pieced}) s->SetWindow(1, 23);
  for (size_t at = 0; at < stream.size();) {
    const size_t n = std::min<size_t>(1 + pick(4096), stream.size() - at);
    for (size_t i = at; i < at + n; ++i) bytewiseIn.Feed(stream[i]);
    piecedIn.Feed(std::string_view(stream).substr(at, n));
    at += n;
    ASSERT_EQ(pieced.cells(), bytewise.cells()) << "after " << at << " bytes";
    ASSERT_EQ(pieced.row(), bytewise.row()) << "after " << at << " bytes";
    ASSERT_EQ(pieced.col(), bytewise.col()) << "after " << at << " bytes";
    ASSERT_EQ(pieced.attr(), bytewise.attr()) << "after " << at << " bytes";
  }
  EXPECT_EQ(piecedIn.bellCount(), bytewiseIn.bellCount());
}

}  // namespace
}  // namespace door
