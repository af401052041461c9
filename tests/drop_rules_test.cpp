// The rules all drop files share: numbers, the choice of format, line
// reading, conversions, and the write-back dispatch at exit.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "console/console.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "putsys/drop_writers.h"
#include "support/door_test.h"
#include "support/failure.h"

namespace door::test {
namespace {

// ---- the number rule ----

struct NumberCase {
  // The expected value is 16 bits wide, so one table serves all three readers and none of its rows
  // may overflow.
  const char* text;
  int16_t value;
};

TEST(NumericValueTest, ReadsTheLeadingNumberRoundedHalfToEven) {
  // Leading spaces are skipped, but not a tab. Reading stops at the first character that cannot
  // continue the number, so "1e3" is 1 and " - 5" is 0. Exact halves go to the even neighbour: 2.5
  // gives 2, 3.5 gives 4, while 2.5000001 is past the half and gives 3.
  const NumberCase cases[] = {
      {"  12abc", 12}, {"-3", -3},       {"+7", 7},         {"007", 7},
      {"2.5", 2},      {"3.5", 4},       {"-2.5", -2},      {"-3.5", -4},
      {"2.51", 3},     {"2.5000001", 3}, {"2.4999999", 2},  {"0.5", 0},
      {"1.5", 2},      {".5", 0},        {".6", 1},         {"-.6", -1},
      {"12.", 12},     {"abc", 0},       {"", 0},           {"   ", 0},
      {" - 5", 0},     {"-", 0},         {".", 0},          {"+-3", 0},
      {"1.2.3", 1},    {"12 34", 12},    {"\t5", 0},        {"1:", 1},
      {"8E1", 8},      {"1e3", 1},       {"32767", 32767},  {"-32768", -32768},
      {"32767.4", 32767}, {"-32768.5", -32768},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(NumericValue16(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(NumericValue32(c.text), c.value) << '"' << c.text << '"';
    // The plain reader rounds too: it returns 2, not 2.5, for "2.5". It differs from the others
    // only in having no range to overflow.
    EXPECT_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumericValueTest, ValueOutsideTheFieldIsOverflowAtTheCurrentLocation) {
  struct Case {
    const char* text;
    bool fits16, fits32;
  };
  // The range is checked after rounding: 32767.5 becomes 32768 and no longer fits 16 bits, while
  // -32768.5 in the table above becomes -32768 and does.
  const Case cases[] = {
      {"32768", false, true},
      {"32767.5", false, true},
      {"-32769", false, true},
      {"-32768.6", false, true},
      {"2147483647", false, true},
      {"-2147483648", false, true},
      {"2147483648", false, false},
      {"-2147483649", false, false},
      {"99999999999999999999999999", false, false},
      {"-99999999999999999999999999.5", false, false},
  };
  // The trap sets the location that a failure reports, so 77 must come back in each DoorFailure
  // caught below.
  TrapScope trap(77);
  for (const Case& c : cases) {
    // Returning normally is right only for a value that fits, and throwing only for one that does
    // not. Both paths are checked, so a reader that wraps or clamps silently fails the test.
    const auto check = [&](const std::function<void()>& read, bool fits, const char* field) {
      try {
        read();
        EXPECT_TRUE(fits) << c.text << " accepted as " << field;
      } catch (const DoorFailure& f) {
        EXPECT_FALSE(fits) << c.text << " refused as " << field;
        EXPECT_EQ(f.errorNumber, 6);
        EXPECT_EQ(f.location, 77);
      }
    };
    check([&] { NumericValue16(c.text); }, c.fits16, "16-bit");
    check([&] { NumericValue32(c.text); }, c.fits32, "32-bit");
  }
}

TEST(NumericValueTest, PlainValueNeverFails) {
  EXPECT_EQ(NumericValue("4000000000"), 4000000000.0);
  // A double cannot hold this value exactly. Text and literal both round to 2 to the power 63, so
  // they still compare equal.
  EXPECT_EQ(NumericValue("9223372036854775807"), 9223372036854775807.0);
  EXPECT_EQ(NumericValue("-9223372036854775808"), -9223372036854775808.0);
  // 400 digits exceed the largest double, about 1.8e308. The result is infinity, not an overflow
  // failure.
  EXPECT_TRUE(std::isinf(NumericValue(std::string(400, '9'))));
  EXPECT_LT(NumericValue("  -" + std::string(400, '9')), 0);
}

// ---- the choice of format ----

struct PathCase {
  const char* path;
  DropFileType type;
};

TEST(DropFileTypeTest, ChoosesByTheEndOfTheUpperCasedPath) {
  // Matching looks at the end of the path and needs no separator before the name, so MYUSERS.SYS
  // counts as USERS.SYS. The rows giving None are near misses: a missing first or last letter, an
  // added extension, or a known name only in a directory.
  const PathCase cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", DropFileType::PcboardSys},
      {"PCBOARD.SYS", DropFileType::PcboardSys},
      {"C:\\PCB\\USERS.SYS", DropFileType::UsersSys},
      {"MYUSERS.SYS", DropFileType::UsersSys},
      {"C:\\BBS\\DOOR.SYS", DropFileType::DoorSys},
      {"DOOR.SYS", DropFileType::DoorSys},
      {"/var/bbs/node1/door.sys", DropFileType::DoorSys},  // upper-cased first, as start-up does
      {"C:\\BBS\\CALLINFO.BBS", DropFileType::CallinfoBbs},
      {"C:\\BBS\\DORINFO1.DEF", DropFileType::DorinfoDef},
      {"C:\\BBS\\DORINFO12.DEF", DropFileType::DorinfoDef},
      {"DORINFOA.DEF", DropFileType::DorinfoDef},
      {"DORINFO.DEF", DropFileType::DorinfoDef},  // shorter than the window: searched whole
      {"C:\\BBS\\SFDOORS.DAT", DropFileType::SfdoorsDat},
      {"C:\\BBS\\USERINFO.DAT", DropFileType::UserinfoDat},
      {"C:\\GT\\GTUSER.BBS", DropFileType::GtuserBbs},
      {"C:\\TRIBBS\\TRIBBS.SYS", DropFileType::TribbsSys},
      // DOOR.SYS is tested before DORINFO, and only the end counts.
      {"C:\\DORINFO1\\DOOR.SYS", DropFileType::DoorSys},
      {"C:\\DORINFO1\\X\\NOTES.TXT", DropFileType::None},
      {"C:\\BBS\\DOOR.SYS.BAK", DropFileType::None},
      {"C:\\BBS\\DOOR.SY", DropFileType::None},
      {"OOR.SYS", DropFileType::None},
      {"SYS", DropFileType::None},
      {"", DropFileType::None},
      {"C:\\BBS\\CHAIN.TXT", DropFileType::None},
  };
  for (const PathCase& c : cases) {
    std::string upper = c.path;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(DropFileTypeForPath(upper), c.type) << c.path;
  }
}

// A row that a name can choose but that can read nothing would crash the
// first call that names such a file; a row written back needs a writer.
TEST(DropFileTypeTest, EveryRowANameCanChooseCanReadAndWriteBack) {
  for (const DropFormat& row : DropFormats()) {
    if (row.test == NameTest::Never) continue;
    EXPECT_TRUE(Readable(row)) << row.shown;
    // A row works in one of two ways: through its own read and write functions, or through a table
    // of lines. Without a table, the written-back flag must agree with the presence of a writer.
    if (row.lines.table.empty()) {
      EXPECT_EQ(row.writtenBack, row.write != nullptr) << row.shown;
      continue;
    }
    // With a table the shared line code does the work, so function pointers beside it would be a
    // second, competing way to read the same format.
    EXPECT_EQ(row.read, nullptr) << row.shown;
    EXPECT_EQ(row.write, nullptr) << row.shown;
    // A location of 0 means none is set, and a failure could then not be traced to this format.
    // The writer's location matters only where the format is written back.
    EXPECT_NE(row.lines.readerLocation, 0) << row.shown;
    if (row.writtenBack) {
      EXPECT_NE(row.lines.writerLocation, 0) << row.shown;
    }
    for (const DropLine& line : row.lines.table) {
      EXPECT_NE(line.codec.read, nullptr) << row.shown << " line " << line.line;
      if (row.writtenBack) {
        EXPECT_NE(line.codec.write, nullptr) << row.shown << " line " << line.line;
      }
    }
  }
}

// The error file names where a failure happened, so no two line files'
// readers or writers report the same number.
TEST(DropFileTypeTest, LineFilesReportTheirOwnLocations) {
  std::map<int16_t, std::string> seen;
  for (const DropFormat& row : DropFormats()) {
    // Readers and writers share one map, so a number may not be used twice even within a single
    // row.
    for (const int16_t at : {row.lines.readerLocation, row.lines.writerLocation}) {
      if (at == 0) continue;
      // emplace keeps the earlier entry when the number is taken, so it->second names the row that
      // had it first.
      const auto [it, added] = seen.emplace(at, std::string(row.shown));
      EXPECT_TRUE(added) << at << ": " << row.shown << " and " << it->second;
    }
  }
}

// ---- line reading and conversions ----

class DropRulesTest : public DoorTest {};

// Every line file is read by the one reader, which counts the lines the
// file held (the DOOR.SYS write-back never writes fewer). Readers that once
// copied its steps by hand, CALLINFO.BBS, SFDOORS.DAT and DOOR32.SYS, left
// the count at 0.
TEST_F(DropRulesTest, EveryLineFileReaderCountsTheLinesTheFileHeld) {
  for (const DropFormat& row : DropFormats()) {
    if (row.lines.table.empty()) continue;
    std::string name(row.shown);
    // An 'x' in the shown name marks a variable character. It becomes '1' so that the name can be
    // used for a real file.
    for (char& ch : name)
      if (ch == 'x') ch = '1';
    // Must come before the path is set, and clears the count left by the previous format, which is
    // also 3 and would hide a reader that does not count.
    ResetDoorState();
    WriteFile(name, "A\nB\nC\n");
    ds.dropFilePath = name;
    // The type is passed directly, so formats that no file name can choose are covered as well.
    ReadDropFileAs(row.type);
    EXPECT_EQ(ds.dropFileType, row.type) << row.shown;
    // The count is of lines in the file, not of rows in the format's table or of lines padded on.
    EXPECT_EQ(ds.dropFileLines, 3) << row.shown;
  }
}

TEST_F(DropRulesTest, ReadDropLinesPadsTrimsAndStopsAtCount) {
  // Mixes CR LF with lone LF, and blanks with tabs: either line end is accepted, and trimming
  // takes the spaces but leaves the tabs.
  WriteFile("DROP.TXT", "  one  \r\ntwo\n\t three\t\r\n\r\nfive\r\nsix\r\n");
  EXPECT_EQ(ReadDropLines("DROP.TXT", 4),
            (std::vector<std::string>{"one", "two", "\t three\t", ""}));
  // The file has six lines, so asking for eight adds two empty ones. Callers can index up to the
  // count they asked for.
  EXPECT_EQ(ReadDropLines("DROP.TXT", 8),
            (std::vector<std::string>{"one", "two", "\t three\t", "", "five", "six", "", ""}));
  // With false as the last argument the blanks around a line are kept.
  EXPECT_EQ(ReadDropLines("DROP.TXT", 2, false), (std::vector<std::string>{"  one  ", "two"}));
  // The file was written as DROP.TXT, so the lookup must ignore the case of the name.
  EXPECT_EQ(ReadDropLines("drop.txt", 1), std::vector<std::string>{"one"});
}

// Only a Ctrl-Z after the last line ends the file; one with data after it
// belongs to its line.
TEST_F(DropRulesTest, ReadDropLinesEndsAtATrailingCtrlZAndAtAMissingFinalLineEnd) {
  struct CtrlZCase {
    std::string content;
    std::vector<std::string> lines;
  };
  // Each row asks for three lines. A run of Ctrl-Z at the end counts as one end mark, even with a
  // line end after it, and it gives no line of its own. In the last row the pair after "a" stays,
  // because "b" follows.
  const CtrlZCase cases[] = {
      {"first\r\nlast", {"first", "last", ""}},
      {"first\r\nsecond\r\n\x1a\r\n", {"first", "second", ""}},
      {"first\r\nlast\x1a", {"first", "last", ""}},
      {"first\r\n\x1a\x1a\x1a\x1a", {"first", "", ""}},
      {"\x1a", {"", "", ""}},
      {"", {"", "", ""}},
      {std::string("Lake\x1a" "side, MN\r\nnext\r\n"), {"Lake\x1a" "side, MN", "next", ""}},
      {"\x1a\r\nsecond\r\nthird\x1a", {"\x1a", "second", "third"}},
      {"a\x1a\x1a\r\nb\r\n\x1a", {"a\x1a\x1a", "b", ""}},
  };
  for (const CtrlZCase& c : cases) {
    WriteFile("DROP.TXT", c.content);
    EXPECT_EQ(ReadDropLines("DROP.TXT", 3), c.lines) << testing::PrintToString(c.content);
  }
}

TEST_F(DropRulesTest, ReadDropLinesOfAMissingFileIsATrappedFailure) {
  // Location 40 is what the failure must carry; error 53 is a file not found.
  TrapScope trap(40);
  try {
    ReadDropLines("NOSUCH.DEF", 13);
    FAIL() << "a missing file read as lines";
  } catch (const DoorFailure& f) {
    EXPECT_EQ(f.errorNumber, 53);
    EXPECT_EQ(f.location, 40);
  }
}

TEST_F(DropRulesTest, LoginMinuteFromTheEndsOfTheTime) {
  struct Case {
    const char* time;
    int16_t minute;
  };
  // The hour comes from the first two characters and the minute from the last two: "13:53" gives
  // 13 * 60 + 53 = 833. A shorter text is used for both, so "5" gives 5 * 60 + 5 = 305 and "12"
  // gives 732. Text without digits counts as 0.
  const Case cases[] = {
      {"13:53", 833}, {"00:00", 0}, {"23:59", 1439}, {"9:30", 570},
      {"", 0},        {"5", 305},   {"ab:cd", 0},    {"12", 732},
  };
  for (const Case& c : cases) {
    ds.loginTime = c.time;
    SetLoginMinuteFromTime();
    EXPECT_EQ(ds.loginMinute, c.minute) << '"' << c.time << '"';
  }
}

TEST_F(DropRulesTest, LoginTimeToNowTakesTheClock) {
  // Seconds are dropped, not rounded: 59 seconds past 09:07 is still 9 * 60 + 7 = 547.
  clock().Set(9, 7, 59);
  SetLoginTimeToNow();
  EXPECT_EQ(ds.loginTime, "09:07");
  EXPECT_EQ(ds.loginMinute, 547);
}

TEST_F(DropRulesTest, PortNameKeepsAUsablePortAndTurnsTheRestLocal) {
  struct Case {
    const char* name;
    int16_t comPort;
  };
  // Ports 1 to 15 are usable. The number follows the rounding rule above, so "COM1.6" is port 2
  // and "COM15.5" becomes 16 and turns local. "COM99999" does not fit 16 bits, yet it must turn
  // local too instead of ending in an overflow.
  const Case cases[] = {{"COM1", 1},   {"COM1:", 1}, {"COM15", 15}, {"COM0", 0},
                        {"COM16", 0},  {"LOCAL", 0}, {"COM", 0},    {"", 0},
                        {"COM-2", 0},  {"COM1.6", 2}, {"COM1.4", 1}, {"COM 3", 3},
                        {"COM0.5", 0}, {"COM15.5", 0}, {"COM99999", 0}};
  for (const Case& c : cases) {
    ResetDoorState();
    // A known speed makes both outcomes visible: local mode replaces it with "LOCAL", a usable
    // port leaves it alone.
    ds.connectSpeed = "14400";
    SetPortFromName(c.name);
    EXPECT_EQ(ds.comPort, c.comPort) << c.name;
    if (c.comPort == 0) {
      EXPECT_EQ(ds.localMode, 1) << c.name;
      EXPECT_EQ(ds.connectSpeed, "LOCAL") << c.name;
    } else {
      EXPECT_EQ(ds.localMode, 0) << c.name;
      EXPECT_EQ(ds.connectSpeed, "14400") << c.name;
    }
  }
}

TEST_F(DropRulesTest, CheckDropFileReturnsForAReadableFile) {
  WriteFile("door.sys", "COM1:\r\n");
  // The name differs in case from the file on disk and must still be found, without the beep of
  // the error notice.
  CheckDropFile("DOOR.SYS", 30);
  EXPECT_EQ(LocalBeepCount(), 0);
}

TEST_F(DropRulesTest, CheckDropFileOfAMissingFileEndsInError53AtTheReadersLocation) {
  struct Case {
    const char* name;
    bool keyPressed;
    const char* errorLine;
  };
  // The notice waits 4 seconds unless a local key ends the wait at once.
  const Case cases[] = {
      {"no key", false,
       "Jambline: ERROR #  53  in Line 20  ON 12-21-1994 AT 14:05:13: "
       "CALLINFO.BBS: No such file or directory\r\n"},
      {"key", true,
       "Jambline: ERROR #  53  in Line 20  ON 12-21-1994 AT 14:05:09: "
       "CALLINFO.BBS: No such file or directory\r\n"},
  };
  for (const Case& c : cases) {
    // The whole error file is compared, so a line left by the previous case would make this one
    // fail.
    std::filesystem::remove(dir() / "JMBLIN.ERR");
    // The test clock moves on only while the door waits. The time in the error line therefore
    // shows the length of the wait: 14:05:09 plus 4 seconds is 14:05:13, and with a key pressed it
    // stays 14:05:09.
    clock().Set(14, 5, 9);
    if (c.keyPressed) keys().Push("x");
    // ExpectEnd hands back the door's exit code, which is 0 even though the door ends on an error.
    EXPECT_EQ(ExpectEnd([] { CheckDropFile("CALLINFO.BBS", 20); }), 0) << c.name;
    EXPECT_EQ(ReadFile("JMBLIN.ERR"), c.errorLine) << c.name;
  }
}

// ---- the write-back dispatch ----

class WriteBackTest : public DoorTest {
 protected:
  static bool ShowsWriteError() { return ScreenText(20, 20, 46) == "Error writing System File!!"; }
  // Some "#" of the big "ERROR!" in blinking bright white on red.
  static bool BannerDrawn() {
    // Searches the whole banner area for one matching cell, so the exact shape of the letters is
    // not fixed. 0xCF is blink (0x80), red background (0x40) and bright white (0x0F).
    for (int row = 8; row <= 15; ++row)
      for (int col = 20; col <= 80; ++col)
        if (LocalScreen().At(row, col).ch == '#' && LocalScreen().At(row, col).attr == 0xCF)
          return true;
    return false;
  }
};

TEST_F(WriteBackTest, TypesWithoutAWriterShowTheBannerAndReturn) {
  // The casts make values that need not be enumerators, -1 among them, so the dispatch must cope
  // with any number in the field.
  for (const int16_t type : std::vector<int16_t>{0, 12, -1}) {
    ResetDoorState();
    // Clears the banner and the beep count of the previous type, which would otherwise satisfy the
    // checks for this one.
    ConsoleReset();
    ds.dropFileType = static_cast<DropFileType>(type);
    ds.dropFilePath = "DOOR.SYS";
    // The clock runs on from one type to the next, so the 4-second wait is measured as a
    // difference.
    const int64_t before = clock().ElapsedMs();
    WriteDropFile();
    EXPECT_TRUE(ShowsWriteError()) << "type " << type;
    EXPECT_TRUE(BannerDrawn()) << "type " << type;
    EXPECT_EQ(LocalBeepCount(), 1) << "type " << type;
    EXPECT_EQ(clock().ElapsedMs() - before, 4000) << "type " << type;
  }
  EXPECT_FALSE(std::filesystem::exists(dir() / "DOOR.SYS"));
}

TEST_F(WriteBackTest, TypesWithNothingToWriteAreQuiet) {
  for (const int16_t type : std::vector<int16_t>{5, 9, 11}) {
    ResetDoorState();
    ConsoleReset();
    ds.dropFileType = static_cast<DropFileType>(type);
    ds.dropFilePath = "GTUSER.BBS";
    WriteDropFile();
    EXPECT_FALSE(ShowsWriteError()) << "type " << type;
    EXPECT_EQ(LocalBeepCount(), 0) << "type " << type;
    // No reset of the clock is needed here: a quiet type waits for nothing, so the total stays 0
    // through all three.
    EXPECT_EQ(clock().ElapsedMs(), 0) << "type " << type;
  }
  EXPECT_FALSE(std::filesystem::exists(dir() / "GTUSER.BBS"));
}

TEST_F(WriteBackTest, UserInfoLogOffMarkSetOnlyOnLogOff) {
  ds.dropFileType = DropFileType::UserinfoDat;
  ds.dropFilePath = "USERINFO.DAT";
  // The first call runs without a log-off request and must leave the mark empty. Only then is the
  // request set, so the "Y" can come from nothing but the second call.
  WriteDropFile();
  EXPECT_EQ(ds.userInfoLogOffFlag, "");
  ds.logOffRequested = 1;
  WriteDropFile();
  EXPECT_EQ(ds.userInfoLogOffFlag, "Y");
  EXPECT_FALSE(ShowsWriteError());
}

TEST_F(WriteBackTest, DoorSysTypeWritesTheFile) {
  ds.dropFileType = DropFileType::DoorSys;
  ds.dropFilePath = "DOOR.SYS";
  ds.comPortName = "COM2";
  ds.timeLeft = 17;
  WriteDropFile();
  const std::string written = ReadFile("DOOR.SYS");
  // rfind with position 0 can match only at the start, so this tests that the file begins with the
  // port name.
  EXPECT_EQ(written.rfind("COM2\r\n", 0), 0u);
  EXPECT_FALSE(ShowsWriteError());
  // No drop file was read first, so the count comes from the writer alone: 32 lines, most of them
  // from fields this test never set.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 32);
}

TEST_F(WriteBackTest, WriteDropLinesEndsEveryLineWithCrLf) {
  WriteDropLines("OUT.TXT", {"a", "", "c d"});
  EXPECT_EQ(ReadFile("OUT.TXT"), "a\r\n\r\nc d\r\n");
  // A shorter second write must replace the file completely, with nothing of the longer first one
  // left after it.
  WriteDropLines("OUT.TXT", {"short"});
  EXPECT_EQ(ReadFile("OUT.TXT"), "short\r\n");
}

// A Ctrl-Z is data while data follows it; at the end of what is written it
// would read back as the end of the file, so it is left out there and the
// file reads back as written.
TEST_F(WriteBackTest, WrittenLinesReadBackAsWritten) {
  const std::vector<std::string> cases[] = {
      {"a", "\x1a"},
      {"a", "\x1a\x1a", "", "\x1a"},
      {"\x1a", "b"},
      {"a\x1a", "b\x1a"},
  };
  for (const std::vector<std::string>& lines : cases) {
    WriteDropLines("OUT.TXT", lines);
    const std::string written = ReadFile("OUT.TXT");
    // Read without trimming, so that a lost or added blank is not hidden.
    const std::vector<std::string> back = ReadDropLines("OUT.TXT", lines.size(), false);
    WriteDropLines("OUT.TXT", back);
    EXPECT_EQ(ReadFile("OUT.TXT"), written) << testing::PrintToString(lines);
    // Compared with the lines read back, not with the original ones, which may have lost a Ctrl-Z
    // at the end: {"a", Ctrl-Z} reads back as "a" and an empty line.
    EXPECT_EQ(ReadDropLines("OUT.TXT", lines.size(), false), back);
  }
  // The last line becomes empty, which leaves the Ctrl-Z after "b" with only line ends behind it,
  // so that one goes too. The two earlier ones stay because "b" follows them.
  WriteDropLines("OUT.TXT", {"a\x1a", "\x1a", "b\x1a", "\x1a"});
  EXPECT_EQ(ReadFile("OUT.TXT"), "a\x1a\r\n\x1a\r\nb\r\n\r\n");
}

// Settled lines read back as exactly the lines written, so a second
// write-back is the first: the Ctrl-Z bytes left out at the end can leave
// blanks that a trimming reader drops, or empty the optional last line.
TEST_F(WriteBackTest, SettledLinesReadBackAsTheLinesWritten) {
  struct Case {
    std::vector<std::string> lines;
    bool trim;
    const char* file;
  };
  // A format of three lines whose third is written only when not empty.
  // The third line is optional: the file ends after the second without it.
  const WrittenLines optionalThird{.endsAtEmptyFrom = 3, .endsAtEmptyTo = 3, .keepsLinesRead = false};
  // One removal can lead to another. In the third row the last line becomes empty and is left out,
  // so the second is now last: it loses its Ctrl-Z, then the blank, then the other Ctrl-Z, until
  // only "b" remains. Without trimming the blank is data and stays, as in the second row.
  const Case cases[] = {
      {{"a", "b \x1a"}, true, "a\r\nb\r\n"},
      {{"a", "b \x1a"}, false, "a\r\nb \r\n"},
      {{"a", "b\x1a \x1a", "\x1a"}, true, "a\r\nb\r\n"},
      {{"a", "b\x1a", "c"}, true, "a\r\nb\x1a\r\nc\r\n"},
      {{"a", "b", "\x1a"}, true, "a\r\nb\r\n"},
      {{"a", "b", " \x1a\x1a"}, true, "a\r\nb\r\n"},
      {{"a", "b", "c \x1a"}, true, "a\r\nb\r\nc\r\n"},
  };
  for (const Case& c : cases) {
    const std::string shown = testing::PrintToString(c.lines);
    WriteSettledDropLines("OUT.TXT", c.lines, c.trim, optionalThird);
    EXPECT_EQ(ReadFile("OUT.TXT"), c.file) << shown;
    // Asks for three lines even when the file has two, so the padded empty third line goes through
    // the second write and must be left out again.
    const std::vector<std::string> back = ReadDropLines("OUT.TXT", 3, c.trim);
    WriteSettledDropLines("OUT.TXT", back, c.trim, optionalThird);
    EXPECT_EQ(ReadFile("OUT.TXT"), c.file) << shown;
  }
}

}  // namespace
}  // namespace door::test
