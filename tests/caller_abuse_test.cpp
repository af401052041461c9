// A caller who sends far more than any prompt asks for: a megabyte without
// ENTER, a flood of NULs, endless escape sequences. Every prompt keeps its
// answer bounded, and the door is still there to read the next answer; in a
// sysop chat the door's memory stays bounded too, and the chat goes on until
// the sysop ends it.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "display/status_line.h"
#include "support/input_fixture.h"
#include "jmblin/file_display.h"
#include "jmblin/input.h"
#include "jmblin/prompts.h"
#include "support/sanitizer_build.h"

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

// ---- in a sysop chat ----

struct ChatFlood {
  const char* name;
  std::string (*bytes)(size_t size);
};

void PrintTo(const ChatFlood& c, std::ostream* os) { *os << c.name; }

const ChatFlood kChatFloods[] = {
    {"NoEnter", [](size_t size) { return std::string(size, 'A'); }},
    {"Nuls", [](size_t size) { return std::string(size, '\0'); }},
    {"Escapes", EndlessEscapes},
};

size_t HeapInUse() { return mallinfo2().uordblks; }

class CallerAbuseInChat : public CallFixture, public ::testing::WithParamInterface<ChatFlood> {
 protected:
  void SetUp() override {
    CallFixture::SetUp();
    link_ = &Caller();
    ds.inactivityLimit = 600;
    LocalSetWindow(1, 23);
    // 10:58, the door started eight minutes before.
    clock().Set(10, 58, 0);
    DoorStartedMinutesAgo(8);
    ds.loginMinute = ds.doorStartMinute;
    StatusLine();
  }
  static void ReadLine() { GetInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1); }

  TestLink* link_ = nullptr;
};

// The sysop opens a chat while the caller is at a prompt; the caller sends a
// megabyte, a piece whenever the door waits for more; then the sysop ends
// the chat and the caller answers the prompt. The door's heap is looked at
// between the pieces: whatever the caller sends, the chat holds at most one
// line of it. (What the door sends goes to the test link, which is emptied
// at every look and made big enough beforehand not to grow.)
TEST_P(CallerAbuseInChat, AMegabyteKeepsTheDoorsMemoryBoundedAndTheChatGoingOn) {
  constexpr int kPieces = 16;
  const std::string piece = GetParam().bytes(kMegabyte / kPieces);
  const std::string kF10{'\0', static_cast<char>(scan::kF10)};
  link_->sent.reserve(8 * kMegabyte);
  link_->sent.clear();
  size_t heapAtStart = 0;
  size_t heapPeak = 0;
  auto sample = [&] {
    heapPeak = std::max(heapPeak, HeapInUse());
    link_->sent.clear();
    EXPECT_EQ(ds.chatActive, 1) << "the caller's bytes ended the chat";
    EXPECT_LE(ds.lastInput.size(), kLongestAnswer);
    EXPECT_GE(ds.cursorRow, 1);
    EXPECT_LE(ds.cursorRow, 23);
  };
  std::map<int, std::function<void()>> script;
  script[1] = SysopPresses(kF10);
  script[2] = [&] {
    heapAtStart = HeapInUse();
    heapPeak = heapAtStart;
    link_->incoming += piece;
  };
  for (int i = 1; i < kPieces; ++i) {
    script[2 + i] = [&] {
      sample();
      link_->incoming += piece;
    };
  }
  script[2 + kPieces] = [&] {
    sample();
    TestKeys().Push("\x1b");
  };
  script[4 + kPieces] = CallerTypes("\r");  // ENTER at the continue prompt
  script[5 + kPieces] = CallerTypes("ok\r");
  Script(std::move(script));

  ReadLine();
  EXPECT_EQ(ds.lastInput, "ok");
  EXPECT_EQ(ds.chatActive, 0);
  EXPECT_NE(link_->sent.find("Sysop CHAT ended at"), std::string::npos);
  EXPECT_EQ(LocalScreen().windowBottom(), 23);
#ifndef DOOR_TEST_UNDER_ASAN
  // The answer line (32767 characters at most) and the pieces of the flood
  // on their way through the link, not the megabyte.
  EXPECT_LT(heapPeak - heapAtStart, 256u * 1024) << "heap " << heapAtStart << " -> " << heapPeak;
#endif
}

INSTANTIATE_TEST_SUITE_P(Floods, CallerAbuseInChat, ::testing::ValuesIn(kChatFloods),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace door::test
