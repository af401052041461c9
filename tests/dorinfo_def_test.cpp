// DORINFOx.DEF: read into the door record and written back line for line.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "base/door_state.h"
#include "support/line_file_test.h"
#include "putsys/drop_writers.h"

namespace door::test {
namespace {

// A remote caller's file as a BASIC-written BBS leaves it: the numbers of
// lines 11 and 12 with the blank where a minus sign would stand.
const std::vector<std::string> kFullFile = {
    "HARBOUR LIGHTS BBS",  // 1
    "JANE",                // 2 sysop
    "SYSOP",               // 3
    "COM2",                // 4
    "19200 BAUD,N,8,1",    // 5
    "0",                   // 6
    "DANA",                // 7
    "WHITFIELD",           // 8
    "PORTLAND, ME",        // 9
    "1",                   // 10 graphics
    " 110",                // 11 security level
    " 45",                 // 12 minutes left
    "-1",                  // 13 optional
};

// The name on disk is lower case and the path in the record upper case, so reading through this
// format also needs a lookup that ignores case. The 2 in the name is what
// FullFileFillsTheRecordAndSuppliesWhatItLacks expects as the node.
const LineFormat kDorinfo{"dorinfo2.def", "DORINFO2.DEF", DropFileType::DorinfoDef,
                         &kFullFile};

class DorinfoTest : public LineFileTest {
 protected:
  DorinfoTest() : LineFileTest(kDorinfo) {}
};

TEST_F(DorinfoTest, FullFileFillsTheRecordAndSuppliesWhatItLacks) {
  ReadLines(kFullFile);
  EXPECT_EQ(ds.dropFileType, DropFileType::DorinfoDef);
  EXPECT_EQ(ds.dropBbsName, "HARBOUR LIGHTS BBS");
  EXPECT_EQ(ds.dropSysopFirst, "JANE");
  EXPECT_EQ(ds.dropSysopLast, "SYSOP");
  EXPECT_EQ(ds.comPortName, "COM2");
  EXPECT_EQ(ds.comPort, 2);
  EXPECT_EQ(ds.localMode, 0);
  EXPECT_EQ(ds.dorinfoBaudLine, "19200 BAUD,N,8,1");
  EXPECT_EQ(ds.connectSpeed, "19200");
  EXPECT_EQ(ds.recordLockingText, "0");
  EXPECT_EQ(ds.firstName, "DANA");
  EXPECT_EQ(ds.lastName, "WHITFIELD");
  EXPECT_EQ(ds.city, "PORTLAND, ME");
  EXPECT_EQ(ds.graphicsMode, "1");
  // -1 is the true value of the record's flags, 0 the false one.
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.securityLevel, 110);
  EXPECT_EQ(ds.timeLeftAtStart, 45);
  EXPECT_EQ(ds.optionalLastLine, "-1");
  // Supplied by the reader.
  EXPECT_EQ(ds.userName, "DANA WHITFIELD");
  EXPECT_EQ(ds.nodeNumber, 2);
  // The file holds one speed, so the locked speed repeats the connect speed.
  EXPECT_EQ(ds.lockedSpeed, "19200");
  EXPECT_EQ(ds.screenDisplay, -1);
  // The file has no time of the call, so the door's own start at 14:05 stands in; as a minute of
  // the day that is 14 * 60 + 5 = 845.
  EXPECT_EQ(ds.loginTime, "14:05");
  EXPECT_EQ(ds.loginMinute, 14 * 60 + 5);
  EXPECT_EQ(ds.timesOn, 1);
  EXPECT_EQ(ds.lastCallDate, "01-01-80");
}

class DorinfoWriteBack : public DorinfoTest,
                         public ::testing::WithParamInterface<WriteBackCase> {};

// A case names the lines it expects to change, by number from 1; a line it does not name has to
// come back as in kFullFile.
TEST_P(DorinfoWriteBack, OnlyTheLinesTheCallChangedDiffer) {
  CheckWriteBack(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DorinfoWriteBack,
    ::testing::Values(
        WriteBackCase{"NothingChanged", [] {}, {}},
        WriteBackCase{"TimeSpent", [] { ds.timeLeft = 33; }, {{12, " 33"}}},
        WriteBackCase{"LevelAndTimeSmall",
                      [] {
                        // Going from 110 to 10 gives " 10": one blank for the sign and no padding
                        // to the old width.
                        ds.securityLevel = 10;
                        ds.timeLeft = 25;
                      },
                      {{11, " 10"}, {12, " 25"}}},
        WriteBackCase{"NoTimeLeft", [] { ds.timeLeft = 0; }, {{12, " 0"}}},
        // A negative number takes the place of the blank with its sign.
        WriteBackCase{"NegativeLevel", [] { ds.securityLevel = -5; }, {{11, "-5"}}},
        // The carrier went and the door went on as a local call.
        WriteBackCase{"CarrierLost", [] { ds.localMode = 1; }, {{4, "COM0"}}}),
    [](const auto& p) { return std::string(p.param.name); });

// The board writes line 13 only when it has one; the file then ends after
// line 12, with or without the last line's LF.
struct ShortCase {
  const char* name;
  std::string content;
};

// GoogleTest finds this through the namespace of ShortCase and uses it to name the case in failure
// messages, instead of dumping the bytes of the struct.
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class DorinfoShortFile : public DorinfoTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(DorinfoShortFile, IsWrittenBackAsLongAsItCame) {
  // The content goes to disk as it stands, because ReadLines takes a list of lines and could not
  // express a last line without its LF.
  WriteFile(kDorinfo.diskName, GetParam().content);
  ds.dropFilePath = kDorinfo.path;
  ReadDropFileAs(DropFileType::DorinfoDef);
  ds.timeLeft = ds.timeLeftAtStart;
  const std::vector<std::string> twelve(kFullFile.begin(), kFullFile.begin() + 12);
  EXPECT_EQ(ds.optionalLastLine, "");
  EXPECT_EQ(WriteBack(), twelve);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DorinfoShortFile,
    ::testing::Values(
        ShortCase{"TwelveLines",
                  JoinLines(std::vector<std::string>(kFullFile.begin(), kFullFile.begin() + 12))},
        ShortCase{"NoEndOnTheLastLine",
                  JoinLines(std::vector<std::string>(kFullFile.begin(), kFullFile.begin() + 11)) +
                      " 45"},
        ShortCase{"BlankLine13",
                  JoinLines(std::vector<std::string>(kFullFile.begin(), kFullFile.begin() + 12)) +
                      "   \n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DorinfoTest, MissingLinesReadEmptyAndComeBackAsTwelve) {
  ReadLines({kFullFile.begin(), kFullFile.begin() + 8});
  EXPECT_EQ(ds.city, "");
  EXPECT_EQ(ds.colorMode, -1);  // an empty graphics line counts as colour
  EXPECT_EQ(ds.securityLevel, 0);
  EXPECT_EQ(ds.timeLeftAtStart, 0);
  ds.timeLeft = 0;
  std::vector<std::string> expected(kFullFile.begin(), kFullFile.begin() + 8);
  expected.insert(expected.end(), {"", "", " 0", " 0"});
  EXPECT_EQ(WriteBack(), expected);
}

// Lines 4 and 5 together decide the port, the speed and a local call.
struct PortCase {
  const char* port;
  const char* baudLine;
  int16_t comPort;  // 0: a local call
  // Expected in both connectSpeed and lockedSpeed; "LOCAL" goes with comPort 0.
  const char* connectSpeed;
  // Differs from port when the call is local, since the door then writes COM0 whatever it read.
  const char* portWrittenBack;
};

void PrintTo(const PortCase& c, std::ostream* os) {
  *os << '"' << c.port << "\" \"" << c.baudLine << '"';
}

class DorinfoPort : public DorinfoTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(DorinfoPort, DecidesLocalOrRemote) {
  const PortCase& c = GetParam();
  ReadWith({{4, c.port}, {5, c.baudLine}});
  EXPECT_EQ(ds.comPort, c.comPort);
  EXPECT_EQ(ds.localMode, c.comPort == 0 ? 1 : 0);
  EXPECT_EQ(ds.connectSpeed, c.connectSpeed);
  EXPECT_EQ(ds.lockedSpeed, c.connectSpeed);
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack(), WithLines(kFullFile, {{4, c.portWrittenBack}, {5, c.baudLine}}));
}

INSTANTIATE_TEST_SUITE_P(
    Ports, DorinfoPort,
    ::testing::Values(PortCase{"COM1", "9600 BAUD,N,8,1", 1, "9600", "COM1"},
                      PortCase{"COM15", "38400 BAUD,N,8,1", 15, "38400", "COM15"},
                      PortCase{"COM0", "0 BAUD,N,8,1", 0, "LOCAL", "COM0"},
                      // Whatever says local, the board gets COM0 back.
                      PortCase{"LOCAL", "0 BAUD,N,8,1", 0, "LOCAL", "COM0"},
                      PortCase{"COM16", "9600 BAUD,N,8,1", 0, "LOCAL", "COM0"},
                      // A baud line without a blank gives no speed.
                      PortCase{"COM1", "9600", 1, "", "COM1"}),
    [](const auto& p) {
      // GoogleTest wants unique names of letters, digits and underscores, and the baud lines hold
      // blanks and commas, so the text goes through CaseName together with the index.
      return CaseName(p.index, std::string(p.param.port) + "_" + p.param.baudLine);
    });

struct GraphicsCase {
  const char* line;
  int16_t colorMode;
};

class DorinfoGraphics : public DorinfoTest, public ::testing::WithParamInterface<GraphicsCase> {};

// The line is compared as text and not as a number: "00" counts as colour although its value is
// zero, and so does an empty line.
TEST_P(DorinfoGraphics, ZeroAloneIsNoColour) {
  ReadWith({{10, GetParam().line}});
  EXPECT_EQ(ds.colorMode, GetParam().colorMode);
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack()[9], GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Lines, DorinfoGraphics,
                         ::testing::Values(GraphicsCase{"0", 0}, GraphicsCase{"1", -1},
                                           GraphicsCase{"2", -1}, GraphicsCase{"", -1},
                                           GraphicsCase{"00", -1}),
                         [](const auto& p) { return CaseName(p.index, p.param.line); });

// The node is the digit in the file's name.
struct NodeCase {
  const char* diskName;
  const char* path;
  int16_t node;
};

void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.path; }

// Built on DoorTest because each case needs a file name of its own, while DorinfoTest is tied to
// the one in kDorinfo.
class DorinfoNode : public DoorTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(DorinfoNode, ComesFromTheName) {
  std::filesystem::create_directory(dir() / "node");
  WriteFile(std::string("node/") + GetParam().diskName, JoinLines(kFullFile));
  // The path is in DOS form, with a backslash and an upper-case directory, so the lookup has to
  // match both "node" and the file name without regard to case.
  ds.dropFilePath = std::string("NODE\\") + GetParam().path;
  ReadDropFileAs(DropFileType::DorinfoDef);
  EXPECT_EQ(ds.nodeNumber, GetParam().node);
}

// The character just before the dot decides: 3 gives node 3, and DORINFO12 gives 2, not 12. No
// digit, a letter or a 0 falls back to node 1.
INSTANTIATE_TEST_SUITE_P(Names, DorinfoNode,
                         ::testing::Values(NodeCase{"dorinfo3.def", "DORINFO3.DEF", 3},
                                           NodeCase{"dorinfo.def", "DORINFO.DEF", 1},
                                           NodeCase{"dorinfoa.def", "DORINFOA.DEF", 1},
                                           NodeCase{"dorinfo0.def", "DORINFO0.DEF", 1},
                                           NodeCase{"dorinfo12.def", "DORINFO12.DEF", 2}),
                         [](const auto& p) { return CaseName(p.index, p.param.path); });

TEST_F(DorinfoTest, OuterBlanksOfEveryLineAreDropped) {
  std::vector<std::string> padded;
  // Trimming also takes the blank that belongs to " 110" and " 45". The comparison with kFullFile
  // still holds because the writer puts that blank in again when it formats the number.
  for (const std::string& line : kFullFile) padded.push_back("  " + line + "  ");
  ReadLines(padded, "\r\n");
  EXPECT_EQ(ds.dropBbsName, "HARBOUR LIGHTS BBS");
  EXPECT_EQ(ds.connectSpeed, "19200");
  ds.timeLeft = ds.timeLeftAtStart;
  EXPECT_EQ(WriteBack(), kFullFile);
}

// 13 is the number of the last line in kFullFile, counted from 1, and the one line the board may
// leave out.
TEST_F(DorinfoTest, LastLineOfOnlyACtrlZIsLeftOut) { ExpectCtrlZLastLineLeftOut(13); }

}  // namespace
}  // namespace door::test
