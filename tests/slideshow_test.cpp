// The slide-show's whole flow, run in process: a local run from the sysop's
// keyboard, and a remote caller with a DOOR.SYS on the test link.
#include <deque>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_error.h"
#include "base/door_state.h"
#include "jmblin/door_init.h"
#include "kivo/slideshow.h"
#include "support/kivo_caller.h"
#include "support/command_tail.h"
#include "support/door_test.h"
#include "support/files.h"
#include "support/test_system_log.h"

namespace door::test {
namespace {

const std::string kTitleToAnsiCaller =
    "\x1b[5;27f\x1b[1;34;40mB B S  K I V O   S Y S T E M\x1b[0m";

std::string PageBody(int n) { return "\x1b[1;32mSLIDE " + std::to_string(n) + "\x1b[0m\r\n"; }

std::deque<std::string> Keys(std::string_view keys) {
  std::deque<std::string> script;
  for (char c : keys) script.emplace_back(1, c);
  return script;
}

// The 52 lines of a remote caller's DOOR.SYS; graphics is line 20.
std::string DoorSys(const std::string& graphics) {
  const std::vector<std::string> lines = {
      "COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y", "JOHN DOE", "Lakeside, MN",
      "218-555-0142", "218-555-0199", "SECRET", "50", "27", "12/18/94", "3600", "60", graphics,
      "23", "N", "1,2,3", "1", "12/31/99", "42", "Z", "12", "87", "0", "5120", "04/17/68",
      "/srv/bbs/main/", "/srv/bbs/gen/", "MAX HOLLOWAY", "JD", "04:30", "Y", "N", "Y", "7", "0",
      "12/18/94", "14:05", "21:47", "50", "0", "1834", "7212", "A comment", "3", "118"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class SlideShowTest : public DoorTest {
 protected:
  void MakePages(int count) {
    for (int n = 1; n <= count; ++n) WriteFile(std::to_string(n) + ".dat", PageBody(n));
  }

  // A local run, keys from the sysop's keyboard.
  int RunLocal(std::string_view keys) {
    SetCommandTail("kivo.cfg LOCAL");
    reader_ = std::make_unique<ScriptedReader>(Keys(keys));
    return Run();
  }

  // A remote caller in FOSSIL mode with the given DOOR.SYS graphics line.
  int RunRemote(std::string_view keys, const std::string& graphics = "GR",
                bool answerProbe = true) {
    WriteFile("kivo.cfg", "DOOR.SYS\r\nHarbour Lights\r\nMax\r\nHolloway\r\n");
    WriteFile("DOOR.SYS", DoorSys(graphics));
    SetCommandTail("kivo.cfg /FD");
    reader_ = std::make_unique<ScriptedReader>(Keys(keys), UseTestLink(), answerProbe);
    return Run();
  }

  int Run() {
    reader_->beforeKey = beforeKey;
    reader_->Install(clock());
    return RunDoor(kivo::SlideShow);
  }

  static const std::string& Sent() { return UseTestLink().sent; }
  bool LogExists() const { return std::filesystem::exists(dir() / "BBSKIVO.LOG"); }

  std::function<void(int, ManualClock&)> beforeKey;
  std::unique_ptr<ScriptedReader> reader_;
};

TEST_F(SlideShowTest, LocalRunGoesStraightToTheTitleScreen) {
  MakePages(1);
  beforeKey = [](int n, ManualClock&) {
    if (n != 0) return;
    EXPECT_EQ(ScreenText(5, 27, 54), "B B S  K I V O   S Y S T E M");
    EXPECT_EQ(ScreenAttr(5, 27), 0x09);
    EXPECT_EQ(ScreenText(6, 35, 45), "Version 1.0");
    EXPECT_EQ(ScreenAttr(6, 35), 0x09);
    for (int col = 27; col <= 54; ++col) {
      EXPECT_EQ(LocalScreen().At(7, col).ch, 0xCD) << col;
      EXPECT_EQ(ScreenAttr(7, col), 0x0E) << col;
    }
    EXPECT_EQ(LocalScreen().At(7, 26).ch, ' ');
    EXPECT_EQ(LocalScreen().At(7, 55).ch, ' ');
    EXPECT_EQ(ScreenText(9, 30, 53), "[Space Bar]  To continue");
    EXPECT_EQ(ScreenAttr(9, 30), 0x0C);
    EXPECT_EQ(ScreenAttr(9, 43), 0x0F);
    EXPECT_EQ(ScreenText(10, 30, 47), "[Q]  Quit to Local");
  };
  EXPECT_EQ(RunLocal("Q"), 0);
  EXPECT_EQ(reader_->keysDelivered(), 1);
  // Q at the title: no page, no log line.
  EXPECT_FALSE(LogExists());
}

TEST_F(SlideShowTest, EveryRunThroughThePagesIsLogged) {
  MakePages(3);
  // All three pages, back at the title; page 2 and Q; back; Q to leave.
  EXPECT_EQ(RunLocal(" " "   " " " " Q" "q"), 0);
  const std::vector<std::string> lines = SplitLines(ReadFile("BBSKIVO.LOG"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "            BBS KIVO LOG");
  EXPECT_EQ(lines[1].substr(0, 28), "SysOp read to screen  4  on ");
  EXPECT_EQ(lines[2].substr(0, 28), "SysOp read to screen  2  on ");
}

TEST_F(SlideShowTest, PagesAddedBetweenPassesAreShown) {
  MakePages(2);
  beforeKey = [this](int n, ManualClock&) {
    // Key 3 is the second title key: a third page appears meanwhile.
    if (n == 3) WriteFile("3.dat", PageBody(3));
  };
  EXPECT_EQ(RunLocal(" " "  " " " "   " "Q"), 0);
  const std::vector<std::string> lines = SplitLines(ReadFile("BBSKIVO.LOG"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 24), "SysOp read to screen  3 ");
  EXPECT_EQ(lines[2].substr(0, 24), "SysOp read to screen  4 ");
}

TEST_F(SlideShowTest, NoFirstPageEndsTheDoorAfterTheTitleKey) {
  WriteFile("2.dat", PageBody(2));
  EXPECT_EQ(RunLocal(" "), 0);
  EXPECT_EQ(reader_->keysDelivered(), 1);
  EXPECT_FALSE(LogExists());
}

TEST_F(SlideShowTest, UnwritableLogIsReportedWithLocationZero) {
  MakePages(1);
  std::filesystem::create_directory(dir() / "BBSKIVO.LOG");
  EXPECT_EQ(RunLocal("  "), 0);
  const std::string errors = ReadFile("JMBLIN.ERR");
  EXPECT_EQ(errors.rfind("Jambline: ERROR # ", 0), 0u) << errors;
  EXPECT_NE(errors.find(" in Line 0  ON 12-21-1994 AT "), std::string::npos) << errors;
}

// A door that can write nothing (here: the write-back of DOOR.SYS and the
// error file both refused, as in a door directory the door may not write)
// once ended at Q with no trace anywhere. The failure's line, naming the
// drop file, reaches the system log.
TEST_F(SlideShowTest, DoorThatCanWriteNothingLeavesItsLineInTheSystemLog) {
  MakePages(1);
  std::filesystem::create_directory(dir() / "JMBLIN.ERR");
  std::filesystem::create_directory(dir() / ".DOOR.SYS.new");
  EXPECT_EQ(RunRemote("Q"), 0);
  const auto& lines = SystemLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].ident, "kivo");
  EXPECT_EQ(lines[0].line.rfind("Jambline: ERROR #  75  in Line ", 0), 0u) << lines[0].line;
  const std::string at = dir().string();
  EXPECT_NE(lines[0].line.find(": " + at + "/DOOR.SYS: cannot create " + at + "/.DOOR.SYS.new: Is a directory"),
            std::string::npos)
      << lines[0].line;
  EXPECT_EQ(lines[1].line, "the error file cannot be written: JMBLIN.ERR: Is a directory");
}

TEST_F(SlideShowTest, AnsiCallerSeesTheTitleAndPages) {
  MakePages(2);
  EXPECT_EQ(RunRemote(" " " Q" "Q"), 0);
  EXPECT_EQ(reader_->probesAnswered(), 1);
  const std::string& sent = Sent();
  const size_t title = sent.find(kTitleToAnsiCaller);
  ASSERT_NE(title, std::string::npos);
  EXPECT_NE(sent.find("\x1b[6;35f\x1b[1;34;40mVersion 1.0\x1b[0m"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[7;27f\x1b[1;33;40m" + std::string(28, '\xCD') + "\x1b[0m"),
            std::string::npos);
  EXPECT_NE(sent.find("Quit to Harbour Lights"), std::string::npos);
  EXPECT_LT(title, sent.find(PageBody(1)));
  EXPECT_LT(sent.find(PageBody(1)), sent.find(PageBody(2)));
  EXPECT_EQ(CountOf(sent, kTitleToAnsiCaller), 2);
  // The caller's drop file is written back whole.
  EXPECT_EQ(SplitLines(ReadFile("DOOR.SYS")).size(), 52u);
  const std::vector<std::string> log = SplitLines(ReadFile("BBSKIVO.LOG"));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].substr(0, 31), "JOHN DOE read to screen  2  on ");
}

TEST_F(SlideShowTest, CallerWithoutAnsiIsSentBack) {
  MakePages(1);
  EXPECT_EQ(RunRemote("", "GR", false), 0);
  const std::string& sent = Sent();
  const size_t lastProbe = sent.rfind("\x1b[6n");
  ASSERT_NE(lastProbe, std::string::npos);
  EXPECT_EQ(CountOf(sent, "\x1b[6n"), 2);
  const std::string after = sent.substr(lastProbe + 4);
  EXPECT_NE(after.find("This Door requires ANSI.SYS compatibility!"), std::string::npos);
  EXPECT_NE(after.find("Returning you to Harbour Lights"), std::string::npos);
  // Nothing but plain text once the terminal is known not to speak ANSI.
  EXPECT_EQ(after.find('\x1b'), std::string::npos);
  EXPECT_EQ(after.find("B B S  K I V O"), std::string::npos);
  // Two probes of about 2 seconds, then the notice stays 3 seconds.
  EXPECT_GE(clock().ElapsedMs(), 7000);
  EXPECT_FALSE(LogExists());
}

struct ColorAnswer {
  const char* name;
  const char* key;
  bool goesOn;
};

void PrintTo(const ColorAnswer& c, std::ostream* os) { *os << c.name; }

class SlideShowColorTest : public SlideShowTest,
                           public ::testing::WithParamInterface<ColorAnswer> {};

TEST_P(SlideShowColorTest, CallerWithoutColorIsAskedToSwitchItOn) {
  MakePages(1);
  EXPECT_EQ(RunRemote(std::string(GetParam().key) + "Q", "NG"), 0);
  const std::string& sent = Sent();
  EXPECT_NE(sent.find("You will need to be in Color Mode to see this demo.\x1b[0m\a"),
            std::string::npos);
  EXPECT_NE(sent.find("\x1b[12;12fType Y to switch to Color or N to return to BBS [Y/n] > "),
            std::string::npos);
  EXPECT_EQ(sent.find(kTitleToAnsiCaller) != std::string::npos, GetParam().goesOn);
  // The caller's own setting is put back before the drop file is written.
  EXPECT_EQ(ds.colorMode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SlideShowColorTest,
    ::testing::Values(ColorAnswer{"LowerN", "n", false}, ColorAnswer{"UpperN", "N", false},
                      ColorAnswer{"Y", "y", true}, ColorAnswer{"Enter", "\r", true},
                      ColorAnswer{"OtherKey", "x", true}),
    [](const ::testing::TestParamInfo<ColorAnswer>& answer) { return answer.param.name; });

TEST_F(SlideShowTest, TimeRunningOutAtTheTitleKey) {
  MakePages(1);
  beforeKey = [](int n, ManualClock& clock) {
    if (n != 0) return;
    // The status refresh on this 30-second boundary finds no time left, and
    // the key arrives in the same moment.
    clock.Set(14, 5, 30);
    ds.timeAdjust = 100;
  };
  EXPECT_EQ(RunRemote(" "), 0);
  const std::string& sent = Sent();
  EXPECT_NE(sent.find("\x1b[11;63f\x1b[1;33;40mTime is Out!\x1b[0m"), std::string::npos);
  EXPECT_EQ(sent.find(PageBody(1)), std::string::npos);
  EXPECT_FALSE(LogExists());
}

}  // namespace
}  // namespace door::test
