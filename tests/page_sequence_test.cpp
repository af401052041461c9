// The page sequence: which page files are counted and shown, and the page
// number at which the reader stopped.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "kivo/slideshow.h"
#include "support/kivo_caller.h"
#include "support/door_test.h"
#include "support/dos_services.h"

namespace door::test {
namespace {

using kivo::CountPages;
using kivo::PageSequence;

// Moves the cursor to row 23, column 25, where the prompt starts. Counting this sequence in the
// sent bytes counts the prompts.
const std::string kPromptAt = "\x1b[23;25f";

// The text that page n's file holds, so the caller's bytes show which pages
// were sent.
std::string PageBody(int n) { return "\x1b[1;33mPAGE-" + std::to_string(n) + "-BODY\x1b[0m\r\n"; }

class PageSequenceTest : public DoorTest {
 protected:
  // The base set-up runs first, then the caller's values are laid over it. The time left and the
  // last activity are set so that neither limit cuts a sequence short.
  void SetUp() override {
    DoorTest::SetUp();
    RemoteAnsiCaller();
    ds.userName = "JOHN DOE";
    ds.bbsName = "Harbour Lights";
    ds.nodeNumber = 1;
    ds.connectSpeed = "38400";
    ds.timeLeftAtStart = 60;
    ds.timeLeft = 60;
    ds.loginMinute = 14 * 60 + 5;
    DoorStartedMinutesAgo(0);  // 14:05
    ds.inactivityLimit = 180;
    ds.lastActivity = SteadySeconds();
  }

  void MakePages(const std::vector<int>& numbers) {
    for (int n : numbers) WriteFile(std::to_string(n) + ".dat", PageBody(n));
  }

  static std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int n = from; n <= to; ++n) v.push_back(n);
    return v;
  }

  // Runs the sequence with keys from the caller; returns the stopping page.
  int16_t Run(const std::string& keys) {
    std::deque<std::string> script;
    for (char c : keys) script.emplace_back(1, c);
    reader_ = std::make_unique<ScriptedReader>(std::move(script), UseTestLink(), false);
    reader_->beforeKey = beforeKey;
    reader_->Install(clock());
    return PageSequence();
  }

  // Looks through all bytes sent since the last clear. The text after the number keeps page 1 from
  // matching page 10: "PAGE-1-BODY" does not occur in "PAGE-10-BODY".
  static bool Sent(int page) {
    return UseTestLink().sent.find(PageBody(page)) != std::string::npos;
  }

  // Called with the index of the coming key, counted from 0. Run hands it to the reader, so a test
  // must set it before calling Run.
  std::function<void(int, ManualClock&)> beforeKey;

 private:
  // Held here so that the reader is still alive after Run returns; the next Run replaces it.
  std::unique_ptr<ScriptedReader> reader_;
};

struct SequenceCase {
  const char* what;
  std::vector<int> pages;
  std::string keys;
  // The page on which Q was pressed, or one more than the number of counted pages when the reader
  // went through them all.
  int16_t stoppedAt;
  std::vector<int> shown;
};

TEST_F(PageSequenceTest, StopsAtQOrAfterTheLastPage) {
  const SequenceCase cases[] = {
      {"only 1.dat", {1}, " ", 2, {1}},
      {"Q on page 3 of 10", Range(1, 10), "  Q", 3, {1, 2, 3}},
      {"q in lower case", Range(1, 4), "q", 1, {1}},
      {"all pages with the space bar", Range(1, 3), "   ", 4, {1, 2, 3}},
      {"any key but Q goes on", Range(1, 3), "xN\r", 4, {1, 2, 3}},
      {"a gap ends the count", {1, 2, 3, 4, 5, 7}, "      ", 6, {1, 2, 3, 4, 5}},
  };
  // Two blanks and a Q stop on page 3, so pages 4 to 10 must not be sent. With the gap at 6 five
  // pages count and the result is 5 + 1 = 6; the sixth blank is left over and 7.dat stays unsent.
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the ten files of the second case would still be counted in the third, which
    // writes only four.
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
      std::filesystem::remove(entry.path());
    }
    // Sent and CountOf search everything in the link's buffer, so text from the case before would
    // pass for this one's.
    UseTestLink().sent.clear();
    MakePages(c.pages);

    EXPECT_EQ(Run(c.keys), c.stoppedAt);
    for (int n : c.pages) {
      const bool wanted = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
      EXPECT_EQ(Sent(n), wanted) << "page " << n;
    }
    // One prompt per page shown, including the page on which Q was pressed.
    EXPECT_EQ(CountOf(UseTestLink().sent, kPromptAt), static_cast<int>(c.shown.size()));
  }
}

TEST_F(PageSequenceTest, PromptUnderEveryPage) {
  MakePages({1});
  Run(" ");
  // The prompt is 32 characters long and fills columns 25 to 56, which leaves 24 columns free on
  // both sides of an 80-column row.
  EXPECT_EQ(ScreenText(23, 25, 56), "[SPACE] to continue, [Q] to Quit");
  EXPECT_EQ(ScreenAttr(23, 25), 0x0C);  // [SPACE] in light red
  EXPECT_EQ(ScreenAttr(23, 33), 0x0F);  // the rest in white
  const std::string& sent = UseTestLink().sent;
  const size_t page = sent.find(PageBody(1));
  const size_t prompt = sent.find(kPromptAt);
  ASSERT_NE(page, std::string::npos);
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_LT(page, prompt);
  // The screen is cleared before the page.
  EXPECT_NE(sent.rfind("\x1b[2J", page), std::string::npos);
}

TEST_F(PageSequenceTest, PageRemovedAfterCountingLeavesAnEmptyScreen) {
  MakePages({1, 2, 3});
  beforeKey = [this](int n, ManualClock&) {
    // Key 0 is asked for under page 1, when the pages have already been counted as 3. Page 2
    // therefore still takes its turn, with a prompt and a key but no text, and the result is 3 + 1
    // = 4.
    if (n == 0) std::filesystem::remove(dir() / "2.dat");
  };
  EXPECT_EQ(Run("   "), 4);
  EXPECT_TRUE(Sent(1));
  EXPECT_FALSE(Sent(2));
  EXPECT_TRUE(Sent(3));
  EXPECT_EQ(CountOf(UseTestLink().sent, kPromptAt), 3);
  EXPECT_EQ(UseTestLink().sent.find("File not found!"), std::string::npos);
}

TEST_F(PageSequenceTest, CountsAfreshOnEveryRun) {
  MakePages({1});
  EXPECT_EQ(Run(" "), 2);
  MakePages({2, 3});
  // Page 1 was sent by the first run as well; clearing the buffer leaves only what the second run
  // sends.
  UseTestLink().sent.clear();
  EXPECT_EQ(Run("   "), 4);
  EXPECT_TRUE(Sent(3));
}

TEST_F(PageSequenceTest, AtMostAThousandPages) {
  MakePages(Range(1, 1001));
  EXPECT_EQ(CountPages(), 1000);
  // One key per page for 1000 pages. The result 1001 means that the last counted page was passed,
  // not that 1001.dat was shown, although that file exists.
  EXPECT_EQ(Run(std::string(1000, ' ')), 1001);
  EXPECT_TRUE(Sent(1000));
  EXPECT_FALSE(Sent(1001));
  EXPECT_EQ(CountOf(UseTestLink().sent, kPromptAt), 1000);
}

TEST_F(PageSequenceTest, PageNamesAreDecimalWithoutPadding) {
  EXPECT_EQ(kivo::PageFileName(1), "1.dat");
  EXPECT_EQ(kivo::PageFileName(1000), "1000.dat");
  // 01.dat is not page 1.
  WriteFile("01.dat", "x");
  EXPECT_EQ(CountPages(), 0);
}

}  // namespace
}  // namespace door::test
