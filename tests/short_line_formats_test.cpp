// DORINFOx.DEF, CALLINFO.BBS and SFDOORS.DAT from start-up to shutdown: the
// configuration picks the reader, the call is local or remote by the
// format's own rules, the shutdown writes the board's file back and returns
// the format's log-off code; failures are reported at each format's own
// trap locations.
#include <filesystem>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "dropfile/drop_registry.h"
#include "getsys/callinfo_bbs_table.h"
#include "getsys/dorinfo_def_table.h"
#include "getsys/drop_files.h"
#include "getsys/sfdoors_dat_table.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "base/door_state.h"
#include "display/status_line.h"
#include "support/line_file_test.h"
#include "putsys/drop_writers.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/door_test.h"
#include "support/failure.h"

namespace door::test {
namespace {

// A row without its reader or writer would crash the first call that
// reaches it, so every row of each table must name both.
TEST(LineFormatTables, EveryLineIsReadAndWrittenBack) {
  const std::span<const DropLine> tables[] = {kCallinfoBbs, kDorinfoDef, kSfdoorsDat};
  for (const std::span<const DropLine> table : tables) {
    for (const DropLine& row : table) {
      EXPECT_NE(row.codec.read, nullptr) << row.meaning;
      EXPECT_NE(row.codec.write, nullptr) << row.meaning;
    }
  }
}

const std::vector<std::string> kDorinfo = {
    "HARBOUR LIGHTS BBS", "JANE", "SYSOP", "COM2", "19200 BAUD,N,8,1", "0", "DANA",
    "WHITFIELD", "PORTLAND, ME", "1", " 110", " 45",
};

const std::vector<std::string> kCallinfo = {
    "DANA WHITFIELD", "3", "PORTLAND, ME", "110", "45", "COLOR", "OPEN SESAME", "17", "12",
    "1", "13:53", "1,2,3", "3", "2048", "240", "0", "207-555-1212", "12/20/94", "N", "Z",
    "12-19-94", "42", "23", "0", "5", "120", "8", "REMOTE", "COM2", "04/01/60", "38400", "0",
    "USR 14400 MNP5", "0", "2", "1",
};

const std::vector<std::string> kSfdoors = {
    "17", "DANA WHITFIELD", "OPEN SESAME", "DANA", "14400", "2", "45", "1", "C:\\BBS\\",
    "TRUE", "110", "5", "120", "60", "50000", "45", "FALSE", "FALSE", "FALSE", "0", "TRUE",
    "0", "0", "2", "0", "3", "2048", "240", "1024", "81920", "207-555-1212", "PORTLAND, ME",
};

// One call: the board's file in node2/, what the configuration names, the
// lines of the file, and what start-up must make of it.
struct CallCase {
  const char* name;
  const char* diskName;    // in node2/, as the board wrote it
  const char* configured;  // configuration line 1
  const std::vector<std::string>* file;
  std::map<int, std::string> changes;  // lines differing from the sample
  DropFileType dropFileType;
  int16_t localMode;
  int logOffExitCode;  // 1 for CALLINFO.BBS, 62 for the others
  std::map<int, std::string> writtenChanges;  // lines the write-back changes
  const char* commandTail = "kivo.cfg";
  const char* connectSpeed = nullptr;  // when set: the speed start-up leaves
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class LineFormatCall : public DoorTest, public ::testing::WithParamInterface<CallCase> {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ds.doorName = "BBS Kivo";
    ds.doorShortName = "KIVO";
    ds.inactivityLimit = 180;
  }
  void TearDown() override {
    SetCommandTail("");
    DoorTest::TearDown();
  }
  std::vector<std::string> Lines() const { return WithLines(*GetParam().file, GetParam().changes); }
};

TEST_P(LineFormatCall, StartsFromTheBoardsFileAndWritesItBack) {
  const CallCase& c = GetParam();
  TestLink& link = UseTestLink();
  const int opensBefore = link.opens;
  std::filesystem::create_directory(dir() / "node2");
  const std::string diskPath = std::string("node2/") + c.diskName;
  WriteFile(diskPath, JoinLines(Lines()));
  WriteFile("kivo.cfg", JoinLines({c.configured, "Harbour Lights", "Jane", "Sysop"}));
  SetCommandTail(c.commandTail);

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);
  EXPECT_EQ(ds.dropFileType, c.dropFileType);
  if (c.connectSpeed) {
    EXPECT_EQ(ds.connectSpeed, c.connectSpeed);
  }
  EXPECT_EQ(ds.localMode, c.localMode);
  EXPECT_EQ(link.opens - opensBefore, c.localMode == 0 ? 1 : 0);
  EXPECT_EQ(ds.timeLeftAtStart, 45);

  // The caller leaves with a log-off after 10 minutes, the time accounted
  // as the input loop does.
  clock().AdvanceSeconds(10 * 60);
  TimeAccounting();
  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), c.logOffExitCode);

  const std::vector<std::string> expected = WithLines(Lines(), c.writtenChanges);
  EXPECT_EQ(CrLfLines(ReadFile(diskPath)), expected);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir() / "node2"))
    ++files;
  EXPECT_EQ(files, 1u) << "the board's file was not replaced in place";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LineFormatCall,
    ::testing::Values(
        CallCase{"Dorinfo", "dorinfo2.def", "node2\\dorinfo2.def", &kDorinfo, {},
                 DropFileType::DorinfoDef, 0, 62, {{12, " 35"}}},
        CallCase{"DorinfoLocal", "dorinfo2.def", "NODE2\\DORINFO2.DEF", &kDorinfo,
                 {{4, "COM0"}, {5, "0 BAUD,N,8,1"}}, DropFileType::DorinfoDef, 1, 62,
                 {{12, " 35"}}},
        CallCase{"Callinfo", "callinfo.bbs", "node2\\callinfo.bbs", &kCallinfo, {},
                 DropFileType::CallinfoBbs, 0, 1, {{5, "35"}, {9, "22"}}},
        CallCase{"CallinfoLocalByPort", "callinfo.bbs", "node2\\callinfo.bbs", &kCallinfo,
                 {{29, "COM0"}}, DropFileType::CallinfoBbs, 1, 1,
                 {{2, "5"}, {5, "35"}, {9, "22"}}},
        CallCase{"CallinfoLocalByLine28", "callinfo.bbs", "node2\\callinfo.bbs", &kCallinfo,
                 {{28, "LOCAL"}}, DropFileType::CallinfoBbs, 1, 1,
                 {{2, "5"}, {5, "35"}, {9, "22"}}},
        // A call on standard input and output is remote whatever the port
        // says, and shows the drop file's own speed; the board gets back the
        // port and speed code it wrote.
        CallCase{"CallinfoCom0OnStandardIo", "callinfo.bbs", "node2\\callinfo.bbs", &kCallinfo,
                 {{29, "COM0"}}, DropFileType::CallinfoBbs, 0, 1, {{5, "35"}, {9, "22"}},
                 "kivo.cfg /FD", "9600"},
        CallCase{"DorinfoCom0OnStandardIo", "dorinfo2.def", "node2\\dorinfo2.def", &kDorinfo,
                 {{4, "COM0"}}, DropFileType::DorinfoDef, 0, 62, {{12, " 35"}}, "kivo.cfg /FD",
                 "19200"},
        CallCase{"Sfdoors", "sfdoors.dat", "node2\\sfdoors.dat", &kSfdoors, {},
                 DropFileType::SfdoorsDat, 0, 62, {{7, "35"}}},
        CallCase{"SfdoorsLocal", "sfdoors.dat", "node2\\sfdoors.dat", &kSfdoors, {{5, "0"}},
                 DropFileType::SfdoorsDat, 1, 62, {{7, "35"}}}),
    [](const auto& p) { return std::string(p.param.name); });

// Each reader and writer reports its failures at its own location.
struct FailureCase {
  const char* name;
  void (*run)();
  const char* path;
  const char* content;  // nullptr: no file
  int16_t errorNumber;
  int16_t location;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class LineFormatFailure : public DoorTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LineFormatFailure, IsTrappedAtTheFormatsLocation) {
  const FailureCase& c = GetParam();
  if (c.content) WriteFile(c.path, c.content);
  ds.dropFilePath = c.path;
  ds.timeLeft = 10;
  const DoorFailure failure = FailureOf(c.run);
  EXPECT_EQ(failure.errorNumber, c.errorNumber);
  EXPECT_EQ(failure.location, c.location);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineFormatFailure,
    ::testing::Values(
        // A number too big for its field: CALLINFO.BBS line 22 (times on),
        // DORINFOx.DEF line 12 (minutes) and SFDOORS.DAT line 24 (node) are
        // 16-bit.
        FailureCase{"CallinfoOverflow", +[] { ReadDropFileAs(DropFileType::CallinfoBbs); }, "CALLINFO.BBS",
                    "A\n3\nX\n1\n1\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n40000\n", 6, 20},
        FailureCase{"DorinfoOverflow", +[] { ReadDropFileAs(DropFileType::DorinfoDef); }, "DORINFO1.DEF",
                    "B\nS\nO\nCOM1\n2400 BAUD\n0\nA\nB\nC\n1\n10\n99999\n", 6, 40},
        FailureCase{"SfdoorsOverflow", +[] { ReadDropFileAs(DropFileType::SfdoorsDat); }, "SFDOORS.DAT",
                    "1\nA\n\nA\n2400\n1\n10\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n70000\n", 6, 120},
        // The board's directory is gone when the door writes back.
        FailureCase{"CallinfoWriter", +[] { WriteDropFileAs(DropFileType::CallinfoBbs); }, "GONE\\CALLINFO.BBS", nullptr, 76, 22},
        FailureCase{"DorinfoWriter", +[] { WriteDropFileAs(DropFileType::DorinfoDef); }, "GONE\\DORINFO1.DEF", nullptr, 76, 41},
        FailureCase{"SfdoorsWriter", +[] { WriteDropFileAs(DropFileType::SfdoorsDat); }, "GONE\\SFDOORS.DAT", nullptr, 76, 121}),
    [](const auto& p) { return std::string(p.param.name); });

// A missing file is the shared check's report: error 53 at the reader's
// location, after the reader has set its type.
struct MissingCase {
  void (*read)();
  const char* path;
  DropFileType dropFileType;
  const char* errorLine;
};

class LineFormatMissing : public DoorTest {};

TEST_F(LineFormatMissing, IsReportedAtTheReadersLocation) {
  const MissingCase cases[] = {
      {+[] { ReadDropFileAs(DropFileType::CallinfoBbs); }, "CALLINFO.BBS", DropFileType::CallinfoBbs, "Jambline: ERROR #  53  in Line 20  ON 12-21-1994 AT "},
      {+[] { ReadDropFileAs(DropFileType::DorinfoDef); }, "DORINFO1.DEF", DropFileType::DorinfoDef, "Jambline: ERROR #  53  in Line 40  ON 12-21-1994 AT "},
      {+[] { ReadDropFileAs(DropFileType::SfdoorsDat); }, "SFDOORS.DAT", DropFileType::SfdoorsDat, "Jambline: ERROR #  53  in Line 120  ON 12-21-1994 AT "},
  };
  for (const MissingCase& c : cases) {
    std::filesystem::remove(dir() / "JMBLIN.ERR");
    ResetDoorState();
    ds.dropFilePath = c.path;
    EXPECT_EQ(ExpectEnd(c.read), 0) << c.path;
    EXPECT_EQ(ds.dropFileType, c.dropFileType) << c.path;
    EXPECT_EQ(ReadFile("JMBLIN.ERR").rfind(c.errorLine, 0), 0u) << ReadFile("JMBLIN.ERR");
    EXPECT_FALSE(std::filesystem::exists(dir() / c.path));
  }
}

}  // namespace
}  // namespace door::test
