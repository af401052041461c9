// A caller who sends far more than any prompt asks for: a megabyte without
// ENTER, a flood of NULs, endless escape sequences. Every prompt keeps its
// answer bounded, and the door is still there to read the next answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "input_fixture.h"
#include "jmblin/file_display.h"
#include "jmblin/input.h"
#include "jmblin/prompts.h"

namespace door::test {
namespace {

constexpr size_t kMegabyte = size_t{1} << 20;
// The longest answer a prompt without a limit gives (the largest limit).
constexpr size_t kLongestAnswer = 32767;

// Escape sequences of every kind a terminal might send, over and over.
std::string EndlessEscapes(size_t size) {
  static const std::string kOne = "\x1b[2J\x1b[1;31m\x1b[99;99H\x1b[A\x1bOP\x1b[?25l\x1b[M\x1b";
  std::string s;
  while (s.size() < size) s += kOne;
  return s;
}

struct PromptCase {
  const char* name;
  int16_t maxLen;
  int32_t timeout;
  int16_t autoReturn;
  int16_t echo;
  size_t longest;  // the longest answer the prompt may give
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

// The prompts of the door and the framework (the slide-show's key wait,
// the continue prompt's line, a yes/no answer, a chat line) and a line whose
// limit is not enforced.
const PromptCase kPrompts[] = {
    {"KeyWait", 1, 180, 1, 0, 1},
    {"PressEnterLine", 80, 0, 0, 0, 80},
    {"YesNo", 1, 0, 1, 1, 1},
    {"ChatLine", 0, 0, 1, 1, kLongestAnswer},
    {"LimitNotEnforced", 10, 0, 2, 1, kLongestAnswer},
};

class CallerAbuse : public CallFixture, public ::testing::WithParamInterface<PromptCase> {
 protected:
  void SetUp() override {
    CallFixture::SetUp();
    LocalSetWindow(1, 23);
  }
  // The caller sends stream, which arrives in blocks as the door reads.
  TestLink& Sends(std::string stream) {
    TestLink& link = Caller();
    link.arriving = std::move(stream);
    return link;
  }
  void Ask(const PromptCase& c) {
    GetInput(c.maxLen, c.timeout, 10, 0, c.autoReturn, "", 11, 0, 0, 0, c.echo);
  }
  // The door answers an ordinary line afterwards (a prompt that took one
  // key leaves the rest of the flood behind; the caller stops sending it).
  void ExpectLive() {
    UseTestLink().arriving.clear();
    TestLink& link = Caller("ok\r");
    GetInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
    EXPECT_EQ(ds.lastInput, "ok");
    EXPECT_TRUE(link.incoming.empty() && link.arriving.empty());
    EXPECT_GE(ds.cursorRow, 1);
    EXPECT_LE(ds.cursorRow, 23);
  }
};

TEST_P(CallerAbuse, AMegabyteWithoutEnterGivesABoundedAnswer) {
  const PromptCase& c = GetParam();
  Sends(std::string(kMegabyte, 'A') + "\r");
  Ask(c);
  EXPECT_EQ(ds.lastInput, std::string(c.longest, 'A'));
  ExpectLive();
}

TEST_P(CallerAbuse, ANulFloodIsIgnored) {
  const PromptCase& c = GetParam();
  Sends(std::string(kMegabyte, '\0') + "y\r");
  Ask(c);
  EXPECT_EQ(ds.lastInput, "y");
  ExpectLive();
}

TEST_P(CallerAbuse, EndlessEscapeSequencesGiveABoundedPrintableAnswer) {
  const PromptCase& c = GetParam();
  Sends(EndlessEscapes(kMegabyte) + "\r");
  Ask(c);
  EXPECT_LE(ds.lastInput.size(), c.longest);
  for (char ch : ds.lastInput) {
    const auto byte = static_cast<uint8_t>(ch);
    ASSERT_TRUE(byte >= 32 && byte <= 127) << "byte " << int{byte};
  }
  EXPECT_EQ(LocalScreen().windowBottom(), 23);
  ExpectLive();
}

INSTANTIATE_TEST_SUITE_P(Prompts, CallerAbuse, ::testing::ValuesIn(kPrompts),
                         [](const auto& param) { return std::string(param.param.name); });

class CallerAbuseAtPrompts : public CallFixture {};

TEST_F(CallerAbuseAtPrompts, TheContinuePromptsTakeTheirKeyAfterAFlood) {
  TestLink& link = Caller();
  link.arriving = std::string(kMegabyte, '\0') + EndlessEscapes(kMegabyte) + "\r";
  PressEnter();
  EXPECT_TRUE(link.incoming.empty() && link.arriving.empty());
  link.arriving = std::string(kMegabyte, '\0') + "E";
  MorePrompt();
  EXPECT_EQ(ds.lastInput, "E");
}

// Pages with endless sequences: the console's interpreter keeps a bounded
// state, and the text after the garbage shows.
TEST_F(CallerAbuseAtPrompts, AnEndlessSequenceInAPageLeavesTheScreenUsable) {
  const std::string pages[] = {
      "\x1b[" + std::string(kMegabyte, '1') + "mEND",
      "\x1b[" + std::string(kMegabyte, ';') + "mEND",
      "\x1b[M" + std::string(kMegabyte / 4, 'C') + "\x0e\x1b[2JEND",
      std::string(kMegabyte, '\x1b') + "[2JEND",
  };
  for (const std::string& page : pages) {
    Caller();
    LocalScreen().Reset();
    WriteFile("1.dat", page);
    std::string name = "1.dat";
    ShowRawFile(name, 0, 0);
    bool shown = false;
    for (int row = 1; row <= 25; ++row) shown = shown || ScreenText(row).find("END") != std::string::npos;
    EXPECT_TRUE(shown) << page.substr(0, 8);
    EXPECT_EQ(LocalScreen().windowBottom(), 23);
  }
}

}  // namespace
}  // namespace door::test
