// kivo --pages: when the command line asks for it, and what the sysop reads.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kivo/slideshow.h"
#include "support/sauce_bytes.h"
#include "support/door_test.h"

namespace door::test {
namespace {

using kivo::ListPages;
using kivo::ListPagesIn;
using kivo::PageListingDirectory;

// PageListingDirectory returns the directory to list, or nullopt when the words do not ask for a
// listing. The switch counts only as the first word after the program name, in lower case, with at
// most one word after it. Without that word the answer is ".", so "kivo kivo.cfg --pages" gives
// nullopt while "kivo --pages" gives ".".
TEST(PageListingCommandLine, OnlyTheWholeCommandLineAsksForIt) {
  struct Case {
    std::vector<std::string> words;
    std::optional<std::string> dir;
  };
  for (const Case& c : std::vector<Case>{
           {{"kivo", "--pages"}, "."},
           {{"kivo", "--pages", "/srv/kivo"}, "/srv/kivo"},
           {{"kivo"}, std::nullopt},
           {{"kivo", "kivo.cfg", "--pages"}, std::nullopt},
           {{"kivo", "--pages", "a", "b"}, std::nullopt},
           {{"kivo", "--PAGES"}, std::nullopt},
           {{"kivo", "kivo.cfg", "LOCAL"}, std::nullopt},
       }) {
    // The pointers borrow from c.words, which outlives the call. The closing null stands where
    // main's argv has one and is left out of the count passed below.
    std::vector<char*> argv;
    for (const std::string& word : c.words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    SCOPED_TRACE(c.words.back());
    EXPECT_EQ(PageListingDirectory(static_cast<int>(c.words.size()), argv.data()), c.dir);
  }
}

class PageListingTest : public DoorTest {
 protected:
  // Lists the pages the test has written and splits the text at newlines. getline drops the
  // newline, so one at the very end adds no empty last element.
  std::vector<std::string> Listing() {
    std::ostringstream out;
    ListPages(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(PageListingTest, EachPageWithItsRecordAndWhatTheSysopShouldKnow) {
  SauceFields wide;
  wide.title = "Harbour at night";
  wide.author = "Dana";
  wide.group = "Lights";
  wide.width = 132;
  // The listed size is that of the whole file: 300 bytes of text, the Ctrl-Z and the 128-byte
  // SAUCE record make 429.
  WriteFile("1.dat", std::string(300, 'a') + "\x1a" + SauceRecordBytes(wide));
  WriteFile("2.dat", std::string(50, 'b'));  // no record
  SauceFields later;
  later.title = "After the gap";
  WriteFile("4.dat", "c\x1a" + SauceRecordBytes(later));
  WriteFile("7.dat", "d");

  const std::vector<std::string> lines = Listing();
  // Three lines come before the first page, then one for each of the four files. The count in the
  // first line is 2, because 3.dat is missing and pages 4 and 7 lie beyond the gap.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "2 pages shown to callers.");
  EXPECT_EQ(lines[3],
            "   1       429  Harbour at night                     Dana                  Lights"
            "                wider than 80 columns (132)");
  EXPECT_EQ(lines[4], "   2        50");
  EXPECT_EQ(lines[5],
            "   4       130  After the gap                        Dana                  Lights"
            "                not shown: 3.dat is missing");
  EXPECT_EQ(lines[6], "   7         1  " + std::string(81, ' ') + "not shown: 3.dat is missing");
}

TEST_F(PageListingTest, RecordTextsReachTheTerminalAsGlyphsNeverAsControls) {
  SauceFields f;
  f.title = "\x1b[2J\xdb\x07";  // ESC, a full block, BEL
  WriteFile("1.dat", SauceRecordBytes(f));
  const std::vector<std::string> lines = Listing();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].find('\x1b'), std::string::npos);
  EXPECT_EQ(lines[3].find('\x07'), std::string::npos);
  // The three bytes come out as the code page 437 glyphs for 0x1B, 0xDB and 0x07, encoded as
  // UTF-8, so the text stays visible but cannot clear the screen or beep.
  EXPECT_NE(lines[3].find("\u2190[2J\u2588\u2022"), std::string::npos) << lines[3];
}

TEST_F(PageListingTest, NoFirstPageIsSaidSo) {
  WriteFile("2.dat", "x");
  // The message is the whole output: 2.dat exists, yet neither the heading nor a row for it is
  // printed.
  EXPECT_EQ(Listing(), std::vector<std::string>{"No pages: 1.dat is missing."});
}

TEST_F(PageListingTest, DirectoryThatCannotBeEnteredIsAnError) {
  std::ostringstream out, err;
  EXPECT_EQ(ListPagesIn((dir() / "nothere").string(), out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("cannot list the pages in"), std::string::npos);
}

}  // namespace
}  // namespace door::test
