// The reader log: the line's layout and the file's header, also with several
// nodes appending at once.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "kivo/slideshow.h"
#include "support/door_test.h"
#include "support/files.h"

namespace door::test {
namespace {

using kivo::AppendReaderLog;
using kivo::ReaderLogLine;

const std::string kHeader = "            BBS KIVO LOG\r\n";

class ReaderLogTest : public DoorTest {};

struct LineCase {
  const char* name;
  int16_t page;
  const char* expected;  // at 12-21-1994 14:05:09
};

// The blanks before the date run to the next multiple of 14 columns, and a
// whole 14 when the text before it already ends on one.
const LineCase kLineCases[] = {
    {"JOHN DOE", 5, "JOHN DOE read to screen  5  on            12-21-1994    14:05:09"},
    // 19 + 16 + 3 + 4 = 42 characters before the blanks: a full tab of 14.
    {"ALEXANDRA VON BERGH", 5,
     "ALEXANDRA VON BERGH read to screen  5  on               12-21-1994    14:05:09"},
    // 41 characters: one blank reaches column 42.
    {"ALEXANDRA VON BERG", 5,
     "ALEXANDRA VON BERG read to screen  5  on  12-21-1994    14:05:09"},
    {"SysOp", 1001, "SysOp read to screen  1001  on            12-21-1994    14:05:09"},
    {"X", -3, "X read to screen -3  on     12-21-1994    14:05:09"},
};

TEST_F(ReaderLogTest, LineLayout) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReaderLogLine(c.name, c.page), c.expected);
  }
  EXPECT_EQ(ReaderLogLine("JOHN DOE", 5).size(), 64u);
  EXPECT_EQ(ReaderLogLine("JOHN DOE", 5).find("12-21-1994"), 42u);
}

// The caller's name comes from the drop file: its control characters could
// forge a second line or send escape sequences to the sysop viewing the log.
TEST_F(ReaderLogTest, ControlCharactersInTheNameBecomeBlanks) {
  ds.userName = std::string("EVE\x1b[2J\rSYSOP read to screen  9  on\nX\0\x7f\x8e\xe1", 41);
  AppendReaderLog(3);
  const std::string log = ReadFile("BBSKIVO.LOG");
  ASSERT_EQ(log.rfind(kHeader, 0), 0u);
  const std::string line = log.substr(kHeader.size());
  EXPECT_EQ(line.rfind("EVE [2J SYSOP read to screen  9  on X  \x8e\xe1 read to screen  3  on ", 0),
            0u)
      << line;
  // One line: its only control characters are its own CR LF.
  EXPECT_EQ(line.find_first_of(std::string("\0\x1b\x7f\r\n", 5)), line.size() - 2);
}

TEST_F(ReaderLogTest, LineTakesTheClocksNow) {
  clock().SetDate(2001, 2, 3);
  clock().Set(4, 5, 6);
  EXPECT_EQ(ReaderLogLine("JOHN DOE", 5),
            "JOHN DOE read to screen  5  on            02-03-2001    04:05:06");
}

TEST_F(ReaderLogTest, NewLogStartsWithTheHeaderOnce) {
  ds.userName = "JOHN DOE";
  AppendReaderLog(5);
  clock().AdvanceSeconds(61);
  AppendReaderLog(2);
  EXPECT_EQ(ReadFile("BBSKIVO.LOG"),
            kHeader +
                "JOHN DOE read to screen  5  on            12-21-1994    14:05:09\r\n"
                "JOHN DOE read to screen  2  on            12-21-1994    14:06:10\r\n");
}

TEST_F(ReaderLogTest, DeletedLogIsRecreatedWithTheHeader) {
  ds.userName = "JOHN DOE";
  AppendReaderLog(5);
  std::filesystem::remove(dir() / "BBSKIVO.LOG");
  AppendReaderLog(3);
  EXPECT_EQ(ReadFile("BBSKIVO.LOG"),
            kHeader + "JOHN DOE read to screen  3  on            12-21-1994    14:05:09\r\n");
}

TEST_F(ReaderLogTest, ExistingLogIsOnlyAppendedTo) {
  const std::string old = kHeader + "EARLIER READER read to screen  9  on ...\r\n";
  WriteFile("BBSKIVO.LOG", old);
  ds.userName = "JOHN DOE";
  AppendReaderLog(5);
  EXPECT_EQ(ReadFile("BBSKIVO.LOG"),
            old + "JOHN DOE read to screen  5  on            12-21-1994    14:05:09\r\n");
}

TEST_F(ReaderLogTest, LogFoundInAnotherCase) {
  const std::string old = kHeader + "EARLIER\r\n";
  WriteFile("bbskivo.log", old);
  ds.userName = "JOHN DOE";
  AppendReaderLog(5);
  EXPECT_EQ(ReadFile("bbskivo.log"),
            old + "JOHN DOE read to screen  5  on            12-21-1994    14:05:09\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir() / "BBSKIVO.LOG"));
}

// Readers on several nodes at once: every line arrives whole and the header
// is written exactly once, at the top.
TEST_F(ReaderLogTest, NodesAppendingAtOnceNeverTearOrLoseALine) {
  constexpr int kNodes = 8;
  constexpr int kLinesEach = 40;
  std::vector<pid_t> children;
  for (int node = 0; node < kNodes; ++node) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        ds.userName = "NODE " + std::to_string(node) + " READER WITH A LONG NAME";
        for (int i = 1; i <= kLinesEach; ++i) AppendReaderLog(static_cast<int16_t>(i));
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  const std::string log = ReadFile("BBSKIVO.LOG");
  const std::vector<std::string> lines = SplitLines(log);
  ASSERT_EQ(lines.size(), static_cast<size_t>(1 + kNodes * kLinesEach));
  EXPECT_EQ(lines[0] + "\r\n", kHeader);
  std::set<std::string> seen;
  for (size_t i = 1; i < lines.size(); ++i) seen.insert(lines[i]);
  for (int node = 0; node < kNodes; ++node) {
    for (int i = 1; i <= kLinesEach; ++i) {
      const std::string want =
          ReaderLogLine("NODE " + std::to_string(node) + " READER WITH A LONG NAME",
                        static_cast<int16_t>(i));
      EXPECT_EQ(seen.count(want), 1u) << want;
    }
  }
  size_t crLf = 0, lineFeeds = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] != '\n') continue;
    ++lineFeeds;
    if (i > 0 && log[i - 1] == '\r') ++crLf;
  }
  EXPECT_EQ(crLf, lines.size());
  EXPECT_EQ(lineFeeds, lines.size());
}

}  // namespace
}  // namespace door::test
