// ShowRawFile and ShowFile: raw pages in blocks, text a page at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "console/console.h"
#include "support/input_fixture.h"
#include "jmblin/file_display.h"
#include "jmblin/time_watch.h"
#include "support/sauce_bytes.h"
#include "serial/serial.h"
#include "support/failure.h"
#include "support/shared_file.h"

namespace door::test {
namespace {

// size bytes running through every byte value that is not ESC or a control
// the local interpreter acts on, so the local copy can be compared too.
std::string PageBytes(size_t size) {
  std::string page;
  // Gives the characters '!' (33) to 'z' (122) over and over. There is no blank among them, so a
  // blank cell on the local screen means that nothing was drawn there. The period of 90 also
  // differs from the row width, so a copy that is off by a row does not match.
  for (size_t i = 0; i < size; ++i) page += static_cast<char>('!' + i % 90);
  return page;
}

// Every byte value, in order, as many times as needed.
std::string AllByteValues(size_t size) {
  std::string bytes;
  // i % 256 runs through zero, ESC, Ctrl-Z and the bytes above 127, which the caller's copy must
  // pass on unchanged.
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i % 256);
  return bytes;
}

// Fixture for the ShowRawFile tests. It counts blocks through a side effect: the routine reads one
// local key per block, so the keys missing afterwards are the blocks shown.
class RawFileTest : public CallFixture {
 protected:
  // Shows name as the slide-show does; returns how often it looked at the
  // local keyboard (once per block).
  int ShowCountingPolls(const std::string& file, int16_t interruptible = 0) {
    while (keys().size() > 0) LocalReadKey();
    // Must be more than the blocks of the largest page (157), or the queue would run dry and the
    // count come out too low. Keys left from an earlier page are drained first. With interruptible
    // set, the first key stops the page and the result is 1.
    const int pushed = 1000;
    for (int i = 0; i < pushed; ++i) keys().Push("k");
    std::string name = file;
    ShowRawFile(name, 0, interruptible);
    return pushed - static_cast<int>(keys().size());
  }
  // The first count cells of the local screen, row after row from row 1.
  static std::string LocalCells(size_t count) {
    // Rows are joined without a break, as a page without line ends wraps on the screen: 301 cells
    // need four rows of 80, and the surplus is cut off.
    std::string cells;
    for (int row = 1; row <= 25 && cells.size() < count; ++row) cells += ScreenText(row);
    return cells.substr(0, count);
  }
};

TEST_F(RawFileTest, EveryByteGoesOutInBlocksOf256) {
  // blocks is size / 256 rounded up: 257 gives 2, 16385 gives 64 full blocks and one of a single
  // byte, and an empty file gives none.
  struct Case {
    size_t size;
    int blocks;
  };
  // The last two pass where the file is read ahead in a new piece.
  for (const Case c : {Case{300, 2}, Case{256, 1}, Case{257, 2}, Case{512, 2}, Case{1, 1},
                       Case{1000, 4}, Case{0, 0}, Case{16385, 65}, Case{40000, 157}}) {
    SCOPED_TRACE(c.size);
    TestLink& link = Caller();
    // Drops what the link has recorded so far, so that the comparison covers this page alone.
    link.sent.clear();
    const std::string content = AllByteValues(c.size);
    WriteFile("1.dat", content);
    EXPECT_EQ(ShowCountingPolls("1.dat"), c.blocks);
    EXPECT_EQ(link.sent, content);
  }
}

TEST_F(RawFileTest, LocalScreenShowsThePageOverAll25Rows) {
  Caller();
  std::string page;
  for (int row = 1; row <= 25; ++row) {
    page += "Row" + std::to_string(row);
    // Row 25 gets no line end: one there would scroll the screen and push Row1 off the top.
    if (row < 25) page += "\r\n";
  }
  WriteFile("page.dat", page);
  std::string name = "page.dat";
  ShowRawFile(name, 0, 1);
  EXPECT_EQ(ScreenText(1, 1, 4), "Row1");
  EXPECT_EQ(ScreenText(25, 1, 5), "Row25");
  // The page used all 25 rows, but afterwards the scroll window must again be rows 1 to 23.
  EXPECT_EQ(LocalScreen().windowTop(), 1);
  EXPECT_EQ(LocalScreen().windowBottom(), 23);
}

TEST_F(RawFileTest, LongPageLocalCopyIsComplete) {
  Caller();
  WriteFile("1.dat", PageBytes(300));
  std::string name = "1.dat";
  ShowRawFile(name, 0, 1);
  // 300 characters from row 1: three full rows and 60 more.
  EXPECT_EQ(ScreenText(1), PageBytes(300).substr(0, 80));
  EXPECT_EQ(ScreenText(4, 1, 60), PageBytes(300).substr(240, 60));
}

struct StopCase {
  const char* name;
  std::string incoming;
  size_t sent;  // bytes of a 1000-byte page that reach the caller
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class RawFileStop : public RawFileTest, public ::testing::WithParamInterface<StopCase> {};

// One caller key is taken before each block goes out. With "aq" the 'a' lets the first block pass
// and the 'q' stops the page ahead of the second, so 256 bytes arrive. In "abcdef" no key stops
// the page, and all four blocks go out.
TEST_P(RawFileStop, CallerKeysAreReadOncePerBlock) {
  const StopCase& c = GetParam();
  TestLink& link = Caller(c.incoming);
  const std::string content = PageBytes(1000);
  WriteFile("1.dat", content);
  std::string name = "1.dat";
  ShowRawFile(name, 0, 1);
  EXPECT_EQ(link.sent, content.substr(0, c.sent));
}

// The last argument names each test after its case. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Keys, RawFileStop,
    ::testing::Values(StopCase{"NoKey", "", 1000}, StopCase{"QAtOnce", "q", 0},
                      StopCase{"UpperQ", "Q", 0}, StopCase{"X", "x", 0},
                      StopCase{"Blank", " ", 0}, StopCase{"QAfterOneBlock", "aq", 256},
                      StopCase{"XAfterTwoBlocks", "abX", 512},
                      StopCase{"OtherKeysIgnored", "abcdef", 1000}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- pages that end in a SAUCE record ----

SauceFields Comments(uint8_t count, std::string_view signature = "SAUCE00") {
  // The count is what the record claims, independent of the comment lines a case really puts into
  // its file. That lets a case claim 200 comments and supply none.
  SauceFields f;
  f.comments = count;
  f.signature = signature;
  return f;
}

struct SauceCase {
  const char* name;
  std::string file;
  size_t screen;  // the file's first bytes that the caller and the mirror get
  int blocks;
};

void PrintTo(const SauceCase& c, std::ostream* os) { *os << c.name; }

// Ctrl-Z, which stands between the screen and what follows it. It is dropped together with a valid
// record, but is an ordinary byte when no valid record follows.
const std::string kEof = "\x1a";

class RawFileSauce : public RawFileTest, public ::testing::WithParamInterface<SauceCase> {};

// blocks counts the screen part only: a file of 200 + 1 + 128 bytes spans two blocks, but only one
// is shown.
TEST_P(RawFileSauce, CallerAndMirrorGetTheScreenWithoutTheRecord) {
  const SauceCase& c = GetParam();
  TestLink& link = Caller();
  WriteFile("1.dat", c.file);
  EXPECT_EQ(ShowCountingPolls("1.dat"), c.blocks);
  const std::string screen = c.file.substr(0, c.screen);
  EXPECT_EQ(link.sent, screen);
  // The cell after the screen is untouched: nothing of the record is drawn.
  EXPECT_EQ(LocalCells(c.screen + 1), screen + " ");
}

// A SAUCE record is 128 bytes long, so a page of 300 with a Ctrl-Z and a rejected record gives 300
// + 1 + 128 = 429. A comment block takes 5 bytes plus 64 for each line, so a count of 200 would
// need 12805 bytes, far more than the file has. RecordOnly has neither screen nor Ctrl-Z and must
// send nothing.
INSTANTIATE_TEST_SUITE_P(
    Pages, RawFileSauce,
    ::testing::Values(
        SauceCase{"RecordWithoutComments", PageBytes(300) + kEof + SauceRecordBytes(), 300, 2},
        SauceCase{"TwoCommentLines",
                  PageBytes(300) + kEof + SauceComments({"Drawn for the show", "second line"}) +
                      SauceRecordBytes(Comments(2)),
                  300, 2},
        // Looks like a record, is none: every byte goes out, Ctrl-Z included.
        SauceCase{"WrongSignature",
                  PageBytes(300) + kEof + SauceRecordBytes(Comments(0, "SAUCE0!")), 429, 2},
        SauceCase{"CommentCountBeyondTheFile",
                  PageBytes(300) + kEof + SauceRecordBytes(Comments(200)), 429, 2},
        SauceCase{"CtrlZMidFileWithoutRecord", PageBytes(100) + kEof + PageBytes(200), 301, 2},
        // The record starts in the first block and ends in the second; the
        // screen fits the first block, so one block goes out.
        SauceCase{"RecordAcrossTheBlockBoundary", PageBytes(200) + kEof + SauceRecordBytes(), 200,
                  1},
        // The Ctrl-Z is the first block's last byte, the record the whole
        // second block: 255 bytes in one block.
        SauceCase{"CtrlZEndsTheFirstBlock", PageBytes(255) + kEof + SauceRecordBytes(), 255, 1},
        SauceCase{"ScreenOfExactlyOneBlock", PageBytes(256) + kEof + SauceRecordBytes(), 256, 1},
        SauceCase{"CommentBlockAcrossTheBoundary",
                  PageBytes(240) + kEof + SauceComments({"a", "b"}) + SauceRecordBytes(Comments(2)),
                  240, 1},
        SauceCase{"RecordOnly", SauceRecordBytes(), 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// The record must not disturb the key handling: 'a' lets one block out and 'q' stops the page
// before the second.
TEST_F(RawFileTest, StopKeysStillWorkOnAPageWithARecord) {
  TestLink& link = Caller("aq");
  const std::string screen = PageBytes(600);
  WriteFile("1.dat", screen + kEof + SauceRecordBytes());
  std::string name = "1.dat";
  ShowRawFile(name, 0, 1);
  EXPECT_EQ(link.sent, screen.substr(0, 256));
}

TEST_F(RawFileTest, NotInterruptibleLeavesCallerKeysAndEatsLocalOnes) {
  TestLink& link = Caller("q");
  const std::string content = PageBytes(600);
  WriteFile("1.dat", content);
  // Three blocks for 600 bytes. The local keys are read even though they cannot stop the page,
  // while the caller's 'q' stays unread for whatever comes next.
  EXPECT_EQ(ShowCountingPolls("1.dat", 0), 3);
  EXPECT_EQ(link.sent, content);
  EXPECT_EQ(link.incoming, "q");
}

TEST_F(RawFileTest, LocalKeyStopsAnInterruptiblePage) {
  TestLink& link = Caller();
  WriteFile("1.dat", PageBytes(600));
  // The key is looked at before the block is sent, so a key that already waits stops the page with
  // nothing sent.
  EXPECT_EQ(ShowCountingPolls("1.dat", 1), 1);
  EXPECT_EQ(link.sent, "");
}

TEST_F(RawFileTest, NameIsTrimmedInTheCallersVariable) {
  Caller();
  WriteFile("1.dat", "x");
  std::string name = "  1.dat ";
  ShowRawFile(name, 0, 1);
  EXPECT_EQ(name, "1.dat");
  EXPECT_EQ(UseTestLink().sent, "x");
}

TEST_F(RawFileTest, NameFoundWithoutRegardToCase) {
  Caller();
  WriteFile("1.dat", "page");
  std::string name = "1.DAT";
  // The file on disk is "1.dat". On a file system that tells case apart, a plain open of this name
  // would fail.
  ShowRawFile(name, 0, 1);
  EXPECT_EQ(UseTestLink().sent, "page");
}

// The parameter chooses the routine: true is ShowFile, false is ShowRawFile. Both must answer a
// missing file in the same way.
class MissingFile : public CallFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(MissingFile, AnsweredWithANoticeAndAPause) {
  TestLink& link = Caller();
  // The notice goes on the row below the cursor, here row 6. Both calls ask for the prompt at the
  // end, and the last check makes sure that the notice replaces it.
  ds.cursorRow = 5;
  std::string name = "nothere.dat";
  if (GetParam())
    ShowFile(name, 1, 0);
  else
    ShowRawFile(name, 1, 1);
  // "File not found!" is 15 characters: centred from column 32.
  EXPECT_EQ(ScreenText(6, 32, 46), "File not found!");
  EXPECT_EQ(ScreenAttr(6, 32), 0x0C);
  EXPECT_EQ(Occurrences(link.sent, "\x07"), 1);
  EXPECT_EQ(clock().ElapsedMs(), 2000);
  EXPECT_EQ(link.sent.find("Press"), std::string::npos) << "nothing else follows";
}

INSTANTIATE_TEST_SUITE_P(BothRoutines, MissingFile, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "ShowFile" : "ShowRawFile"; });

TEST_F(RawFileTest, DirectoryUnderThePageNameIsNotShown) {
  TestLink& link = Caller();
  // On POSIX systems a directory can be opened for reading, so a successful open alone does not
  // prove that there is a page to show.
  std::filesystem::create_directory(dir() / "1.dat");
  std::string name = "1.dat";
  ShowRawFile(name, 0, 1);
  EXPECT_NE(ScreenText(2).find("File not found!"), std::string::npos);
  EXPECT_EQ(Occurrences(link.sent, "\x07"), 1);
}

TEST_F(RawFileTest, ReadFailureIsTrappedWithLocationZero) {
  // A regular file that opens but cannot be read: the loopback interface has
  // no speed, and the kernel refuses the read.
  const std::filesystem::path unreadable = "/sys/class/net/lo/speed";
  {
    SharedFile probe(unreadable.string());
    bool readFails = false;
    // A size of zero would prove nothing, since an empty page needs no read and so raises no
    // failure.
    if (probe.ok() && probe.size() > 0) {
      try {
        probe.ReadAt(0, 1);
      } catch (const DoorFailure&) {
        readFails = true;
      }
    }
    if (!readFails) GTEST_SKIP() << "no unreadable regular file on this machine";
  }
  Caller();
  std::filesystem::create_symlink(unreadable, dir() / "1.dat");
  // The number 77 lets the test tell two things apart: the failure must carry the 0 of the
  // routine's own scope, and the caller's location must be back once the failure has passed
  // through.
  TrapScope caller(77);
  std::string name = "1.dat";
  try {
    ShowRawFile(name, 0, 1);
    ADD_FAILURE() << "the read failure was not raised";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.location, 0);
  }
  EXPECT_EQ(CurrentLocation(), 77);
  EXPECT_EQ(LocalScreen().windowBottom(), 23) << "the window is put back";
}

TEST_F(RawFileTest, CarrierLostMidPageIsHandledAfterTheBlock) {
  TestLink& link = Caller();
  ds.exitOnCarrierLoss = 0;
  CarrierEventOn(CheckCarrier);
  // The link drops in the middle of the first block of 256. With exitOnCarrierLoss at 0 the door
  // does not end: CheckCarrier marks the carrier as lost, and the call goes on in local mode.
  link.dropCarrierAfter = 100;
  WriteFile("1.dat", PageBytes(600));
  std::string name = "1.dat";
  ShowRawFile(name, 0, 0);
  EXPECT_EQ(link.sent, PageBytes(100));
  EXPECT_EQ(ds.carrierLost, 1);
  EXPECT_EQ(ds.localMode, 1);
  // The sysop still sees the whole page.
  EXPECT_EQ(ScreenText(8, 1, 40), PageBytes(600).substr(560, 40));
}

TEST_F(RawFileTest, EndModeOneWaitsForEnter) {
  TestLink& link = Caller();
  WriteFile("1.dat", "page");
  // Enter is typed only once the routine waits on the clock. Put in beforehand, it would be read
  // by the key check of the page's only block and be missing at the prompt.
  clock().onWait = [&](ManualClock&) { link.incoming += "\r"; };
  std::string name = "1.dat";
  ShowRawFile(name, 1, 1);
  EXPECT_NE(link.sent.find("Press ("), std::string::npos);
  EXPECT_TRUE(link.incoming.empty());
}

TEST_F(RawFileTest, EndModeTwoWaitsForAStopKey) {
  struct Case {
    std::string remote, local;
    int waits;
  };
  // The first two waits bring no key and must not end the pause. The caller's 'a' is no stop key,
  // so in the second case it is the local 'k' that ends it, which shows that local keys are not
  // held to the caller's stop keys.
  for (const Case& c : {Case{"X", "", 3}, Case{"a", "k", 3}, Case{"", "k", 3}}) {
    SCOPED_TRACE(c.remote + c.local);
    TestLink& link = Caller();
    WriteFile("1.dat", "page");
    int waits = 0;
    clock().onWait = [&](ManualClock&) {
      if (++waits != 3) return;
      link.incoming += c.remote;
      if (!c.local.empty()) TestKeys().Push(c.local);
    };
    std::string name = "1.dat";
    ShowRawFile(name, 2, 1);
    EXPECT_EQ(waits, c.waits);
  }
}

// ---- ShowFile ----

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "Line %02d\r\n", i);
    text += line;
  }
  return text;
}

std::string LineSent(int n) {
  char line[32];
  std::snprintf(line, sizeof line, "Line %02d", n);
  // The zero is added as a string of length one, because inside a literal it would end the text.
  return std::string(line) + std::string(1, '\0') + "\r\n";
}

// Home without clearing, as mode 0 does first: ColorPrint of "" at 1,1.
const std::string kHome = "\x1b[1;1f\x1b[1;37;40m\x1b[0m";

class TextFileTest : public CallFixture {};

TEST_F(TextFileTest, FiftyLinesPauseTwiceWithTheScreenClearedBetween) {
  TestLink& link = Caller();
  WriteFile("text.txt", NumberedLines(50));
  std::vector<std::string> firstRowAtPrompt;
  clock().onWait = [&](ManualClock&) {
    // Row 1 is noted before the answer is given, so it shows the page the prompt belongs to.
    firstRowAtPrompt.push_back(ScreenText(1, 1, 7));
    link.incoming += "\r";
  };
  std::string name = "text.txt";
  ShowFile(name, 0, 0);

  EXPECT_EQ(firstRowAtPrompt, (std::vector<std::string>{"Line 01", "Line 22"}));
  EXPECT_EQ(Occurrences(link.sent, "to Exit"), 2);
  EXPECT_EQ(Occurrences(link.sent, "\x1b[2J"), 2);
  EXPECT_EQ(ScreenText(1, 1, 7), "Line 43");
  EXPECT_EQ(ScreenText(8, 1, 7), "Line 50");
  EXPECT_EQ(ScreenText(9), std::string(80, ' '));
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(Occurrences(link.sent, LineSent(i)), 1) << i;
}

TEST_F(TextFileTest, EAtThePromptEndsTheDisplay) {
  for (const char* answer : {"e", "E"}) {
    SCOPED_TRACE(answer);
    TestLink& link = Caller();
    link.sent.clear();
    WriteFile("text.txt", NumberedLines(50));
    int waits = 0;
    clock().onWait = [&](ManualClock&) {
      // The more prompt, then the continue prompt of pauseAtEnd.
      link.incoming += ++waits == 1 ? answer : "\r";
    };
    std::string name = "text.txt";
    ShowFile(name, 1, 0);
    EXPECT_NE(link.sent.find(LineSent(21)), std::string::npos);
    EXPECT_EQ(link.sent.find("Line 22"), std::string::npos);
    EXPECT_EQ(waits, 2);
    EXPECT_NE(link.sent.find(") to Continue \x1b[0m"), std::string::npos) << "PressEnter follows";
  }
}

TEST_F(TextFileTest, EachLineEndsWithACharacterZeroBeforeCrLf) {
  TestLink& link = Caller();
  // CR LF, a bare LF and a last line without any ending must all come out alike.
  WriteFile("text.txt", "one\r\ntwo\nthree");
  std::string name = "text.txt";
  ShowFile(name, 0, 0);
  // The 20 bytes are 6 + 6 + 8. The length is needed because the literal holds zeros.
  EXPECT_EQ(link.sent, kHome + std::string("one\0\r\ntwo\0\r\nthree\0\r\n", 20));
  EXPECT_EQ(ScreenText(1, 1, 5), "one  ");
  EXPECT_EQ(ScreenText(3, 1, 5), "three");
  EXPECT_EQ(ds.cursorRow, 4);
  EXPECT_EQ(ds.cursorCol, 1);
}

struct AnimationCase {
  const char* name;
  std::string thirdLine;
  bool animation;
};

void PrintTo(const AnimationCase& c, std::ostream* os) { *os << c.name; }

class Animation : public TextFileTest, public ::testing::WithParamInterface<AnimationCase> {};

// The marker stands in the third line, yet the first two must already go out without the added
// zero. So the choice has to be made from the whole file before anything is sent. An animation
// gets the zero only at its very end and no line end after it.
TEST_P(Animation, FileThatMovesTheCursorGoesOutWhole) {
  const AnimationCase& c = GetParam();
  TestLink& link = Caller();
  const std::string lines[] = {"first", "second", c.thirdLine, "fourth", "fifth"};
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  WriteFile("anim.ans", file);
  std::string name = "anim.ans";
  ShowFile(name, 0, 0);

  std::string expected = kHome;
  if (c.animation) {
    expected += "first\r\nsecond\r\n" + c.thirdLine + "\r\nfourth\r\nfifth" + std::string(1, '\0');
  } else {
    for (const std::string& line : lines) expected += line + std::string(1, '\0') + "\r\n";
  }
  EXPECT_EQ(link.sent, expected);
  // The row follows the number of lines, not the cursor codes: one step up or down in the third
  // line would leave the real cursor on row 4 or 6, yet 5 is expected for both.
  EXPECT_EQ(ds.cursorRow, c.animation ? 5 : 6);
}

// Only ESC, '[' and the letter directly after it count as a marker. A digit in between, as in a
// move by 5, leaves the file ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Markers, Animation,
    ::testing::Values(AnimationCase{"CursorUp", "ab\x1b[Acd", true},
                      AnimationCase{"CursorDown", "\x1b[B", true},
                      AnimationCase{"CursorForward", "x\x1b[C", true},
                      AnimationCase{"CursorBack", "\x1b[D", true},
                      AnimationCase{"SaveCursorLowerCase", "\x1b[s", true},
                      AnimationCase{"UpperS", "\x1b[S", true},
                      AnimationCase{"CountedMoveIsNotOne", "\x1b[5A", false},
                      AnimationCase{"ColourIsNotOne", "\x1b[1;31mred", false},
                      AnimationCase{"BracketAWithoutEsc", "[A", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TextFileTest, ModeTwoPlacesEachLineAlsoWithoutTheMirror) {
  TestLink& link = Caller();
  // With the mirror off, the rows must still advance from 1 to 2 in what the caller gets. In this
  // mode each line is placed by its position, with neither zero nor line end.
  ds.screenDisplay = 0;
  WriteFile("text.txt", "alpha\r\nbeta\r\n");
  std::string name = "text.txt";
  ShowFile(name, 0, 2);
  EXPECT_EQ(link.sent, kHome + "\x1b[1;1f\x1b[1;37;40malpha\x1b[0m" +
                           "\x1b[2;1f\x1b[1;37;40mbeta\x1b[0m");
  EXPECT_EQ(ScreenText(1, 1, 5), std::string(5, ' '));
}

TEST_F(TextFileTest, ModeOneClearsTheScreenFirst) {
  TestLink& link = Caller();
  WriteFile("text.txt", "alpha\r\n");
  std::string name = "text.txt";
  ShowFile(name, 0, 1);
  EXPECT_TRUE(link.sent.starts_with("\x1b[1;37;40m\x1b[2J\x1b[H"));
  EXPECT_NE(link.sent.find(std::string("alpha\0\r\n", 8)), std::string::npos);
}

TEST_F(TextFileTest, LongLinesAcrossReadBlocksStayWhole) {
  TestLink& link = Caller();
  // At 80 columns this line covers 125 rows, but no prompt may appear in the output: a page is
  // counted in lines of the file and not in rows of the screen.
  const std::string longLine(10000, 'w');
  WriteFile("text.txt", longLine + "\r\nend");
  std::string name = "text.txt";
  ShowFile(name, 0, 0);
  EXPECT_EQ(link.sent, kHome + longLine + std::string(1, '\0') + "\r\nend" +
                           std::string(1, '\0') + "\r\n");
}

}  // namespace
}  // namespace door::test
