// /UA: the terminal probe finds out whether the caller's terminal expects
// UTF-8, by how far one two-byte character moves its cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/door_state.h"
#include "display/color_print.h"
#include "support/input_fixture.h"
#include "jmblin/terminal_detect.h"
#include "jmblin/utf8_probe.h"
#include "serial/serial.h"

namespace door::test {
namespace {

const std::string kProbe = "\x1b[6n";
// Position request, e-acute as the two bytes C3 A9, position request again. The difference between
// the two reported columns is the character's width: 1 where the bytes are decoded as UTF-8, 2
// where each byte is shown as a character of its own.
const std::string kUtf8Probe = "\x1b[6n\xc3\xa9\x1b[6n";

struct DetectCase {
  const char* name;
  std::vector<std::string> answers;  // what arrives at each wait after the ANSI probe's
  int16_t utf8;
  // With a first report the door jumps back to that position, blanks as many columns as the
  // character took and jumps back again. With no report it can only step back with backspaces.
  std::string erase;  // what the door sends after the UTF-8 probe
};

// googletest finds this by overload and prints the case name in failures instead of a dump of the
// struct's bytes.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class Utf8Detection : public CallFixture, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(Utf8Detection, FromTheColumnsTheCharacterMoved) {
  const DetectCase& c = GetParam();
  TestLink& link = Caller();
  ds.utf8Detect = 1;
  int waits = 0;
  // Runs at each wait of the door. Wait 0 answers the ANSI probe and wait n delivers answers[n -
  // 1]; once the list is used up nothing more arrives, so the door has to give up by itself.
  clock().onWait = [&](ManualClock&) {
    if (waits == 0) link.incoming += "\x1b[1;1R";  // the ANSI probe is answered
    if (waits >= 1 && waits - 1 < static_cast<int>(c.answers.size()))
      link.incoming += c.answers[waits - 1];
    ++waits;
  };
  DetectTerminal();
  EXPECT_EQ(ds.ansiDetected, -1);
  EXPECT_EQ(ds.utf8Caller, c.utf8);
  EXPECT_EQ(SerialUtf8(), c.utf8 == 1);
  EXPECT_EQ(link.sent, kProbe + kUtf8Probe + c.erase);
  EXPECT_TRUE(link.incoming.empty()) << "the rest of the answer is thrown away";
  EXPECT_LE(clock().ElapsedMs(), 2000 + 2000) << "each probe waits at most 2 seconds";
}

// OtherRowIsCp437 goes from column 80 of row 3 to column 1 of row 4: the cursor wrapped, so the
// columns can't be compared and the result stays 0.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Utf8Detection,
    ::testing::Values(
        DetectCase{"Utf8Terminal", {"\x1b[3;10R\x1b[3;11R"}, 1, "\x1b[3;10H \x1b[3;10H"},
        DetectCase{"Cp437Terminal", {"\x1b[3;10R\x1b[3;12R"}, 0, "\x1b[3;10H  \x1b[3;10H"},
        DetectCase{"AnswersInPieces", {"\x1b[3;10R\x1b[3", ";11R"}, 1, "\x1b[3;10H \x1b[3;10H"},
        DetectCase{"NoAnswerIsCp437", {}, 0, "\b\b  \b\b"},
        DetectCase{"OneAnswerIsCp437", {"\x1b[3;10R"}, 0, "\x1b[3;10H  \x1b[3;10H"},
        DetectCase{"OtherRowIsCp437", {"\x1b[3;80R\x1b[4;1R"}, 0, "\x1b[3;80H  \x1b[3;80H"},
        DetectCase{"GarbageAroundTheReports", {"x\x1b[3;10Ryy\x1b[3;11Rzz"}, 1,
                   "\x1b[3;10H \x1b[3;10H"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CallFixture, NoUtf8ProbeWithoutTheOptionOrWithoutAnAnsiAnswer) {
  TestLink& link = Caller();
  DetectTerminal();  // /UA not given; nothing answers
  // Without an answer the ANSI probe goes out twice; the answered cases above expect it just once.
  EXPECT_EQ(link.sent, kProbe + kProbe);
  link.sent.clear();
  ds.utf8Detect = 1;
  DetectTerminal();  // given, but the terminal never answers ANSI
  EXPECT_EQ(link.sent, kProbe + kProbe);
  EXPECT_EQ(ds.utf8Caller, 0);
  EXPECT_FALSE(SerialUtf8());
}

// Once detected, what the door sends next is translated.
TEST_F(CallFixture, AfterDetectionTheOutputIsUtf8) {
  TestLink& link = Caller();
  ds.utf8Detect = 1;
  int waits = 0;
  clock().onWait = [&](ManualClock&) {
    // Columns 1 and 2 differ by one, which means UTF-8.
    link.incoming += waits++ == 0 ? "\x1b[1;1R" : "\x1b[1;1R\x1b[1;2R";
  };
  DetectTerminal();
  // Drops the probes and the erase sequence, so the search below sees only what ColorPrint sends.
  link.sent.clear();
  // CD is the double horizontal line in code page 437, U+2550 in Unicode.
  ColorPrint("\xcd", {.fg = 14});
  EXPECT_NE(link.sent.find("\u2550"), std::string::npos);
}

TEST(CursorReports, AreReadFromTheAnswer) {
  struct Case {
    std::string answer;
    std::vector<std::pair<int, int>> reports;
  };
  // A report needs its escape prefix, both numbers and the final R. Oversized numbers are capped
  // at 9999, and a prefix cut short by a new one doesn't spoil the report that follows.
  for (const Case& c : std::vector<Case>{
           {"\x1b[12;40R", {{12, 40}}},
           {"\x1b[1;1R\x1b[1;2R", {{1, 1}, {1, 2}}},
           {"\x1b[;5R\x1b[5;R\x1b[5R\x1b[5;6", {}},
           {"12;40R", {}},
           {"\x1b[99999;123456R", {{9999, 9999}}},
           {"\x1b[\x1b[2;3R", {{2, 3}}},
       }) {
    std::vector<std::pair<int, int>> got;
    for (const CursorReport& r : CursorReports(c.answer)) got.emplace_back(r.row, r.col);
    EXPECT_EQ(got, c.reports) << ::testing::PrintToString(c.answer);
  }
}

}  // namespace
}  // namespace door::test
