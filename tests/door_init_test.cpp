// Start-up: command line, configuration file, placeholders, the choice of the
// drop-file reader, local and remote runs.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_error.h"
#include "base/door_state.h"
#include "support/case_names.h"
#include "console/console.h"
#include "jmblin/door_init.h"
#include "support/sample_door_sys.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/door_test.h"
#include "support/dos_services.h"

namespace door::test {
namespace {

// Start-up reads these from the process environment, which outlives a test, so the fixture clears
// the whole list before and after each one. A test that sets another name must clear it itself, as
// BadPortTest does with COM1.
constexpr const char* kEnvNames[] = {"IRQ", "PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"};

// Shared ground for the start-up tests. They prepare files, environment and command tail, call
// DoorInit once, then check the global ds, the screen, the link and JMBLIN.ERR. Two ways of
// calling it are used: ExpectEnd tells a start-up that came through (-1) from one that ended
// inside (0), while RunInit traps errors and lets them reach the error file.
class DoorInitTest : public DoorTest {
 protected:
  void SetUp() override {
    // The base set-up comes first so that the values below are laid over whatever it leaves in ds.
    DoorTest::SetUp();
    ClearEnv();
    ds.doorName = "BBS Kivo";
    ds.doorShortName = "KIVO";
    ds.doorVersion = "v1.0";
    ds.inactivityLimit = 180;
  }
  void TearDown() override {
    ClearEnv();
    DoorTest::TearDown();
  }
  static void ClearEnv() {
    // unsetenv succeeds on a name that is not set, so clearing twice, or before anything was set,
    // does no harm.
    for (const char* name : kEnvNames) unsetenv(name);
  }

  // A configuration file naming the drop file, then BBS and sysop names.
  void WriteConfig(const std::string& dropPath, const std::string& name = "kivo.cfg",
                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {dropPath, "  Kivo BBS  ", " Sam ", " Sysop "};
    lines.insert(lines.end(), extra.begin(), extra.end());
    WriteFile(name, JoinCrLf(lines));
  }

  // Runs start-up under the outermost trap, as the program does; the exit
  // code of its end (0 also when it returned).
  static int RunInit() { return RunDoor(+[] { DoorInit(); }); }

  static bool ScreenShows(const std::string& text) {
    // Rows count from 1. The text must lie within one row: a message that runs on into the next
    // row is not found, which is why long notices are checked a row at a time.
    for (int row = 1; row <= 25; ++row) {
      if (ScreenText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// One command tail and what start-up must make of it. The tail is given as typed, since the
// upper-casing is part of what is tested.
struct CommandLineCase {
  const char* tail;
  const char* irqEnv;  // nullptr: IRQ unset
  int16_t irq;
  int16_t useFossil;
  bool localRun;  // the local defaults, no configuration file read
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.tail);
  if (c.irqEnv) *os << " with IRQ=" << c.irqEnv;
}

class CommandLineTest : public DoorInitTest,
                        public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, OptionsAreReadFromTheUpperCasedLine) {
  const CommandLineCase& c = GetParam();
  // The 1 makes setenv replace a value already there. The fixture's TearDown removes it again.
  if (c.irqEnv) setenv("IRQ", c.irqEnv, 1);
  // A drop file with no usable port keeps the run local, so no link opens,
  // unless /FD puts the caller on standard input and output (the test link
  // stands in for them).
  UseTestLink();
  WriteFile("door.sys", SampleDoorSys({.port = "COM0"}));
  WriteConfig("door.sys", "kivo.cfg");
  // A second configuration file whose name starts with digits, for the case where the IRQ is taken
  // from the head of the line: "12KIVO.CFG *" must give 12 and still find its file.
  WriteConfig("door.sys", "12kivo.cfg");
  SetCommandTail(c.tail);

  // -1 means DoorInit came back to its caller. Any early end would give another value and make the
  // checks on ds below meaningless.
  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.irq, c.irq);
  EXPECT_EQ(ds.useFossil, c.useFossil);
  // The caller is remote only with /FD and without LOCAL. "KIVO.CFG /FD" gives 0; "kivo.cfg /FD
  // LOCAL" gives 1 although useFossil is 1; "kivo.cfg /10" gives 1 because COM0 is no usable port.
  EXPECT_EQ(ds.localMode, c.useFossil == 1 && !c.localRun ? 0 : 1);
  // The two branches prove which source was used: the built-in defaults of a local run, or the
  // drop file for the user and the configuration file, with its blanks trimmed, for the BBS name.
  if (c.localRun) {
    EXPECT_EQ(ds.userName, "SysOp");
    EXPECT_EQ(ds.dropFileType, DropFileType::None);
    EXPECT_EQ(ds.bbsName, "Local");
  } else {
    EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
    EXPECT_EQ(ds.dropFileType, DropFileType::DoorSys);
    EXPECT_EQ(ds.bbsName, "Kivo BBS");
  }
}

// LOCAL counts wherever it stands, even as a directory name. The number is read after the first
// slash: "/4 /FD" gives 4, but "/fd /10" gives 0. %IRQ% by itself is ignored (0 with IRQ=5); it
// takes effect when the line also has a "*" or a slash option, and then wins over the number: "/3
// %irq%" with IRQ=7 gives 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        // The configuration file named here does not exist: a local run
        // never opens it.
        CommandLineCase{"c:\\door\\nothere.cfg local", nullptr, 0, 0, true},
        CommandLineCase{"C:\\LOCAL\\NOTHERE.CFG", nullptr, 0, 0, true},
        CommandLineCase{"KIVO.CFG /FD", nullptr, 0, 1, false},
        CommandLineCase{"KIVO.CFG /4 /FD", nullptr, 4, 1, false},
        CommandLineCase{"kivo.cfg /fd /10", nullptr, 0, 1, false},
        CommandLineCase{"kivo.cfg /10", nullptr, 10, 0, false},
        CommandLineCase{"kivo.cfg /FD LOCAL", nullptr, 0, 1, true},
        CommandLineCase{"KIVO.CFG *%IRQ%", "5", 5, 0, false},
        CommandLineCase{"KIVO.CFG /3 %irq%", "7", 7, 0, false},
        CommandLineCase{"KIVO.CFG %IRQ%", "5", 0, 0, false},
        CommandLineCase{"KIVO.CFG *", nullptr, 0, 0, false},
        CommandLineCase{"12KIVO.CFG *", nullptr, 12, 0, false},
        CommandLineCase{"   kivo.cfg", nullptr, 0, 0, false}),
    [](const auto& p) { return CaseName(p.index, p.param.tail); });

// 70000 is above 32767, the most the 16-bit irq can hold. LOCAL in the tail does not spare the
// conversion, so a local run fails on it too.
TEST_F(DoorInitTest, IrqThatDoesNotFitIsAnOverflowReportedAtTheEntry) {
  setenv("IRQ", "70000", 1);
  SetCommandTail("KIVO.CFG *%IRQ% LOCAL");

  EXPECT_EQ(RunInit(), 0);

  // The number after "Line" is the checkpoint the door had reached, not a line of source.
  // Maintainers who renumber checkpoints must change these expected texts as well.
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  6  in Line 9907  ON 12-21-1994 AT 14:05:09\r\n");
}

// The first block of checks covers what a local run fills in for the absent drop file, the second
// the values start-up gives to its own working fields.
TEST_F(DoorInitTest, LocalRunTakesTheDefaultsAndTheInitialValues) {
  clock().SetDate(1995, 3, 7);
  clock().Set(9, 7, 5);
  // These three start out wrong on purpose. Left at zero, the checks below would pass even if
  // DoorInit never reset them.
  ds.timeAdjust = 7;
  ds.carrierLost = 1;
  ds.cursorKeyMode = 1;
  SetCommandTail("KIVO.CFG LOCAL");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.commandLine, "KIVO.CFG LOCAL");
  EXPECT_EQ(ds.userName, "SysOp");
  EXPECT_EQ(ds.firstName, "SysOp");
  EXPECT_EQ(ds.timeLeftAtStart, 999);
  EXPECT_EQ(ds.timesOn, 1);
  EXPECT_EQ(ds.bbsName, "Local");
  EXPECT_EQ(ds.comPort, 1);
  EXPECT_EQ(ds.nodeNumber, 1);
  // Two conventions for true live side by side in ds: -1 for the screen, ANSI and colour flags, 1
  // for localMode and exitOnCarrierLoss. A comparison with the wrong one would fail silently.
  EXPECT_EQ(ds.screenDisplay, -1);
  EXPECT_EQ(ds.loginTime, "09:07");
  // Minutes since midnight: 9 * 60 + 7 = 547, with the 5 seconds dropped. The date below is month,
  // day, year in two digits each, so 7 March 1995 is "030795".
  EXPECT_EQ(ds.loginMinute, 547);
  EXPECT_EQ(ds.lastCallDate, "030795");
  EXPECT_EQ(ds.connectSpeed, "LOCAL");
  EXPECT_EQ(ds.lockedSpeed, "LOCAL");
  EXPECT_EQ(ds.ansiDetected, -1);
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.localMode, 1);

  EXPECT_EQ(ds.timeAdjust, 0);
  EXPECT_EQ(ds.doorStartMinute, 547);
  // Holds as long as no time passes between DoorInit and this check, so nothing that waits may be
  // put in between.
  EXPECT_EQ(ds.lastActivity, SteadySeconds());
  EXPECT_EQ(ds.cursorKeyMode, 0);
  EXPECT_EQ(ds.exitOnCarrierLoss, 1);
  EXPECT_EQ(ds.carrierLost, 0);

  // A local run must leave the link closed and the carrier watch off; with the watch on, a caller
  // who was never there could be taken for lost.
  EXPECT_EQ(ds.linkOpened, 0);
  EXPECT_FALSE(CarrierEventEnabled());
}

// A configuration file that cannot be used, and the complete error line it must leave.
struct ConfigFailureCase {
  const char* name;
  std::optional<std::string> config;  // nullopt: no file
  const char* errorLine;
};

void PrintTo(const ConfigFailureCase& c, std::ostream* os) { *os << c.name; }

class ConfigFailureTest : public DoorInitTest,
                          public ::testing::WithParamInterface<ConfigFailureCase> {};

TEST_P(ConfigFailureTest, IsTrappedAtTheConfigurationCheckpoint) {
  const ConfigFailureCase& c = GetParam();
  // No file and an empty file are different failures: nullopt writes nothing and gives error 53,
  // an empty string creates the file and gives error 62 with a count of 0 lines.
  if (c.config) WriteFile("kivo.cfg", *c.config);
  SetCommandTail("KIVO.CFG");

  EXPECT_EQ(RunInit(), 0);

  EXPECT_EQ(ReadFile("JMBLIN.ERR"), std::string(c.errorLine) + "\r\n");
}

// A missing file is reported by the upper-cased name from the command line, a file that was found
// by its name on disk. Hence KIVO.CFG in the first case and kivo.cfg in the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFailureTest,
    ::testing::Values(
        ConfigFailureCase{"Missing", std::nullopt,
                          "Jambline: ERROR #  53  in Line 10  ON 12-21-1994 AT 14:05:09: "
                          "KIVO.CFG: No such file or directory"},
        ConfigFailureCase{"ThreeLines", std::string("DOOR.SYS\r\nKivo BBS\r\nSam\r\n"),
                          "Jambline: ERROR #  62  in Line 10  ON 12-21-1994 AT 14:05:09: "
                          "kivo.cfg: 3 lines, fewer than 4"},
        ConfigFailureCase{"Empty", std::string(),
                          "Jambline: ERROR #  62  in Line 10  ON 12-21-1994 AT 14:05:09: "
                          "kivo.cfg: 0 lines, fewer than 4"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DoorInitTest, NoConfigurationPathShowsTheBannerAndEndsWithoutShutdown) {
  // A tail of nothing but blanks must count as no path at all, not as a file with a blank name.
  SetCommandTail("   ");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), 0);

  // The arguments are row, first column and last column, both columns included: 20 to 60 is 41
  // characters, exactly the length of the message.
  EXPECT_EQ(ScreenText(20, 20, 60), "No Configuration file has been specified!");
  EXPECT_EQ(LocalScreen().At(8, 20).attr, 207);
  EXPECT_FALSE(ScreenShows("Error writing System File!!"));  // DoorExit did not run
  // Just the banner's own 3 seconds. A pass through the shutdown would add its 4-second banner, as
  // in the DOS version test, where the total is 7000.
  EXPECT_EQ(clock().ElapsedMs(), 3000);
}

struct UnknownDropFileCase {
  const char* line1;
  const char* detail;  // what the error line says after the trap form
};

void PrintTo(const UnknownDropFileCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.line1);
}

class UnknownDropFileTest : public DoorInitTest,
                            public ::testing::WithParamInterface<UnknownDropFileCase> {};

// The sysop's screen as it always was; the error file also says which path
// was wrong, for the node that has no screen.
TEST_P(UnknownDropFileTest, ShowsTheConfigurationErrorAndEndsWithoutShutdown) {
  WriteConfig(GetParam().line1);
  SetCommandTail("kivo.cfg");
  // The count is taken before the run so that the check below measures the beeps of this run
  // alone.
  const int beeps = LocalBeepCount();

  EXPECT_EQ(RunInit(), 0);

  EXPECT_TRUE(ScreenShows(
      "Configuration error!  You must specify the path to one of the following:"));
  EXPECT_TRUE(ScreenShows("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,"));
  EXPECT_TRUE(ScreenShows("DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS"));
  EXPECT_EQ(LocalBeepCount(), beeps + 1);
  // The stamp is still 14:05:09 although the run takes 3 seconds: the error is logged before the
  // notice is held on the screen.
  EXPECT_EQ(ReadFile("JMBLIN.ERR"), std::string("Jambline: ERROR #  64  in Line 21  ON 12-21-1994 AT 14:05:09: ") +
                                        GetParam().detail + "\r\n");
  // The type must stay None, since it marks that no reader was chosen and there is nothing to
  // write back.
  EXPECT_EQ(ds.dropFileType, DropFileType::None);
  EXPECT_EQ(clock().ElapsedMs(), 3000);
}

// The name must match to its last letter: "door.sysx" is refused although it begins with a known
// name. The path is reported in upper case, and an empty one as a pair of quotes so that the line
// does not seem to lack it.
INSTANTIATE_TEST_SUITE_P(
    Names, UnknownDropFileTest,
    ::testing::Values(
        UnknownDropFileCase{"C:\\BBS\\CALLERS.TXT",
                            "C:\\BBS\\CALLERS.TXT: not the name of a drop file the door knows"},
        UnknownDropFileCase{"", "\"\": not the name of a drop file the door knows"},
        UnknownDropFileCase{"door.sysx", "DOOR.SYSX: not the name of a drop file the door knows"}),
    [](const auto& p) { return CaseName(p.index, p.param.line1); });

// A wrong drop-file line as a sysop might write it, with the value of PCBDIR that goes with it.
struct DropPathMistake {
  const char* name;
  const char* line1;
  const char* pcbdir;  // nullptr: PCBDIR unset; "@" stands for the test's directory
  const char* errorLine;
};

void PrintTo(const DropPathMistake& c, std::ostream* os) { *os << c.name; }

class DropPathMistakeTest : public DoorInitTest,
                            public ::testing::WithParamInterface<DropPathMistake> {
 protected:
  // The case's text with "@" made the test's directory.
  std::string InDir(const char* text) const {
    std::string s(text);
    // Each search starts again from the front, so the directory put in must not itself contain
    // "@", or the loop would not end.
    for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@'))
      s.replace(at, 1, dir().string());
    return s;
  }
};

// The mistakes a sysop makes setting a board up: each leaves a line in the
// error file that names the path and what went wrong, and the caller on the
// line the command line names is told before the door returns.
TEST_P(DropPathMistakeTest, LeavesALineNamingThePathAndTellsTheCaller) {
  const DropPathMistake& c = GetParam();
  if (c.pcbdir) setenv("PCBDIR", InDir(c.pcbdir).c_str(), 1);
  // The test link must be in place before start-up, because it records what the caller is sent.
  TestLink& link = UseTestLink();
  WriteConfig(InDir(c.line1));
  SetCommandTail("kivo.cfg /FD");

  EXPECT_EQ(RunInit(), 0);

  EXPECT_EQ(ReadFile("JMBLIN.ERR"), InDir(c.errorLine) + "\r\n");
  // A search rather than a comparison, since other output may stand before or after the sentence.
  // The link's text is printed on failure.
  EXPECT_NE(link.sent.find("\r\nSorry, the door stopped on an error; the sysop has been told.\r\n"),
            std::string::npos)
      << link.sent;
  // The link was opened to reach the caller, so the error path has to close it again as well.
  EXPECT_FALSE(SerialIsOpen());
}

// An unknown name is logged at once (14:05:09, error 64). A known name whose file is missing
// passes through the 4-second notice first (14:05:13, error 53). The bracketed part quotes the
// line as written, blanks included, and appears when a placeholder was in it. Text from the line
// is upper-cased, so "%PCBDIR%/door.sys" with PCBDIR unset ends as "/DOOR.SYS", while a
// placeholder's value keeps its case.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, DropPathMistakeTest,
    ::testing::Values(
        DropPathMistake{"PcbdirUnset", "%PCBDIR%", nullptr,
                        "Jambline: ERROR #  64  in Line 21  ON 12-21-1994 AT 14:05:09: \"\": "
                        "not the name of a drop file the door knows "
                        "(configured as \"%PCBDIR%\"; PCBDIR is not set)"},
        DropPathMistake{"BoardPlaceholderLeft", "%PCBDIR%", "{dropFilePath}",
                        "Jambline: ERROR #  64  in Line 21  ON 12-21-1994 AT 14:05:09: {dropFilePath}: "
                        "not the name of a drop file the door knows (configured as \"%PCBDIR%\"; "
                        "PCBDIR is \"{dropFilePath}\", a placeholder the board did not expand)"},
        DropPathMistake{"ScriptValueUndefined", " %pcbdir% ", "undefined",
                        "Jambline: ERROR #  64  in Line 21  ON 12-21-1994 AT 14:05:09: undefined: "
                        "not the name of a drop file the door knows (configured as \" %pcbdir% \"; "
                        "PCBDIR is \"undefined\", a placeholder the board did not expand)"},
        DropPathMistake{"NoKnownEnding", "/srv/bbs/node1/door32.txt", nullptr,
                        "Jambline: ERROR #  64  in Line 21  ON 12-21-1994 AT 14:05:09: "
                        "/SRV/BBS/NODE1/DOOR32.TXT: not the name of a drop file the door knows"},
        DropPathMistake{"DoorSysMissing", "%PCBDIR%", "@/node1/door.sys",
                        "Jambline: ERROR #  53  in Line 30  ON 12-21-1994 AT 14:05:13: "
                        "@/node1/door.sys: No such file or directory (configured as \"%PCBDIR%\")"},
        DropPathMistake{"DirectoryUnset", "%PCBDIR%/door.sys", nullptr,
                        "Jambline: ERROR #  53  in Line 30  ON 12-21-1994 AT 14:05:13: "
                        "/DOOR.SYS: No such file or directory "
                        "(configured as \"%PCBDIR%/door.sys\"; PCBDIR is not set)"}),
    [](const auto& p) { return std::string(p.param.name); });

struct ControlCharacterCase {
  const char* name;
  // A std::string because the line may hold a NUL, at which a plain C string would end.
  std::string line1;
  const char* detail;
};

void PrintTo(const ControlCharacterCase& c, std::ostream* os) { *os << c.name; }

class ControlCharacterTest : public DoorInitTest,
                             public ::testing::WithParamInterface<ControlCharacterCase> {};

// A NUL once chose the format by the text after it and opened the file
// named before it: the board's DOOR.SYS came back as a DORINFO file. Any
// control character in the drop-file line is a configuration error, and the
// line as read is in the error file with the character escaped.
TEST_P(ControlCharacterTest, InTheDropFileLineIsAConfigurationError) {
  const ControlCharacterCase& c = GetParam();
  // Kept so that the last check can show the board's file byte for byte unchanged: a refused line
  // must not lead to any write.
  const std::string board = SampleDoorSys({.port = "COM0"});
  WriteFile("door.sys", board);
  WriteConfig(c.line1);
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(RunInit(), 0);

  EXPECT_TRUE(ScreenShows("Configuration error!  You must specify the path to one of the following:"));
  EXPECT_EQ(ReadFile("JMBLIN.ERR"), std::string("Jambline: ERROR #  64  in Line 21  ON 12-21-1994 AT 14:05:09: ") +
                                        c.detail + "\r\n");
  EXPECT_EQ(ds.dropFileType, DropFileType::None);
  EXPECT_EQ(ReadFile("door.sys"), board);
}

// The lengths are given because the literals contain a NUL: 8 + 1 + 12 = 21 for the first, 8 + 1 =
// 9 for the second. A carriage return without a line feed stays inside the line instead of ending
// it. The path is upper-cased before the character is escaped, so the escape keeps its small
// letters, as in "DOOR.SYS\x0d".
INSTANTIATE_TEST_SUITE_P(
    Lines, ControlCharacterTest,
    ::testing::Values(
        ControlCharacterCase{"Nul", std::string("door.sys\0dorinfo1.def", 21),
                             "DOOR.SYS\\x00DORINFO1.DEF: a control character in the drop-file path "
                             "(line 1 as read \"door.sys\\x00dorinfo1.def\")"},
        ControlCharacterCase{"NulAtTheEnd", std::string("door.sys\0", 9),
                             "DOOR.SYS\\x00: a control character in the drop-file path "
                             "(line 1 as read \"door.sys\\x00\")"},
        ControlCharacterCase{"Escape", "\x1b[2Jdoor.sys",
                             "\\x1b[2JDOOR.SYS: a control character in the drop-file path "
                             "(line 1 as read \"\\x1b[2Jdoor.sys\")"},
        ControlCharacterCase{"LoneCarriageReturn", "door.sys\rdorinfo1.def",
                             "DOOR.SYS\\x0dDORINFO1.DEF: a control character in the drop-file path "
                             "(line 1 as read \"door.sys\\x0ddorinfo1.def\")"},
        ControlCharacterCase{"Tab", "door.sys\t",
                             "DOOR.SYS\\x09: a control character in the drop-file path "
                             "(line 1 as read \"door.sys\\x09\")"}),
    [](const auto& p) { return std::string(p.param.name); });

struct PlaceholderCase {
  const char* line1;
  const char* dropFilePath;
};

void PrintTo(const PlaceholderCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.line1);
}

class PlaceholderTest : public DoorInitTest,
                        public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(PlaceholderTest, FirstOccurrenceOfEachIsReplaced) {
  setenv("PCBDRIVE", "C:", 1);
  setenv("PCBDIR", "\\pcb", 1);  // values keep their case
  setenv("WCNODEID", "7", 1);    // PCBNODE stays unset
  WriteConfig(GetParam().line1);
  SetCommandTail("kivo.cfg");

  // The result is ignored because the cases end in different ways. What matters is that
  // dropFilePath has been expanded by then.
  RunInit();  // ends in the reader or the configuration error

  EXPECT_EQ(ds.dropFilePath, GetParam().dropFilePath);
}

// The line is upper-cased before the values go in, so "%pcbdir%\n" becomes "\pcb\N". One pass per
// name leaves a second %PCBDRIVE% standing, an unset PCBNODE becomes nothing, and a name without
// its closing percent sign is left alone.
INSTANTIATE_TEST_SUITE_P(
    Paths, PlaceholderTest,
    ::testing::Values(PlaceholderCase{"%PCBDRIVE%\\PCB\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS"},
                      PlaceholderCase{"%pcbdrive%%pcbdir%\\n%wcnodeid%.txt", "C:\\pcb\\N7.TXT"},
                      PlaceholderCase{"%PCBDRIVE%%PCBDRIVE%.TXT", "C:%PCBDRIVE%.TXT"},
                      PlaceholderCase{"%PCBNODE%X.TXT", "X.TXT"},
                      PlaceholderCase{"%PCBDIR", "%PCBDIR"}),
    [](const auto& p) { return CaseName(p.index, p.param.line1); });

TEST_F(DoorInitTest, ExpandedPathReachesTheReader) {
  // The directory has forward slashes and the configured rest a backslash. The mixed path is kept
  // as it is in ds, and the reader must still find the file.
  setenv("PCBDRIVE", dir().c_str(), 1);
  WriteFile("door.sys", SampleDoorSys({.port = "COM0"}));
  WriteConfig("%PCBDRIVE%\\DOOR.SYS");
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.dropFilePath, dir().string() + "\\DOOR.SYS");
  EXPECT_EQ(ds.dropFileType, DropFileType::DoorSys);
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
}

// Boards that give the door the drop file's whole path on its command line
// (WWIV's %R, ENiGMA's {dropFilePath}) write it in lower case; the value of a
// placeholder keeps its case, and still chooses the format.
TEST_F(DoorInitTest, PlaceholderValueInLowerCaseChoosesTheFormat) {
  // The subdirectory has to exist before a file can be written into it.
  std::filesystem::create_directory(dir() / "temp");
  WriteFile("temp/door.sys", SampleDoorSys({.port = "COM0"}));
  // Here the value is the whole path, file name included, so the format can be told only from text
  // that was never upper-cased.
  setenv("PCBDIR", (dir() / "temp" / "door.sys").c_str(), 1);
  WriteConfig("%PCBDIR%");
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.dropFilePath, (dir() / "temp" / "door.sys").string());
  EXPECT_EQ(ds.dropFileType, DropFileType::DoorSys);
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
}

TEST_F(DoorInitTest, UserinfoReadsTheDoorSysOfItsDirectoryFirst) {
  std::filesystem::create_directory(dir() / "bbs");
  // A name other than the sample's shows that this very file was read.
  WriteFile("bbs/door.sys", SampleDoorSys({.port = "COM0", .name = "JANE ROE"}));
  WriteConfig("bbs\\userinfo.dat");
  SetCommandTail("kivo.cfg");

  RunInit();  // the USERINFO.DAT reader ends it: there is no such file

  // The name comes from DOOR.SYS, yet path and type below are those of USERINFO.DAT: start-up must
  // put them back after the first reader has run.
  EXPECT_EQ(ds.userName, "JANE ROE");
  EXPECT_EQ(ds.dropFilePath, "BBS\\USERINFO.DAT");
  EXPECT_EQ(ds.dropFileType, DropFileType::UserinfoDat);
}

TEST_F(DoorInitTest, UserinfoWithoutDoorSysEndsInTheDoorSysReader) {
  WriteConfig("C:\\BBS\\USERINFO.DAT");
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(RunInit(), 0);

  // After the drop-file check's 4-second notice.
  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  53  in Line 30  ON 12-21-1994 AT 14:05:13: "
            "/BBS/DOOR.SYS: No such file or directory\r\n");
}

// Configuration lines from the fifth on, and the port and node they must give.
struct GtuserCase {
  std::vector<std::string> extraLines;
  int16_t comPort;
  int16_t nodeNumber;
  const char* comPortName;
};

void PrintTo(const GtuserCase& c, std::ostream* os) {
  *os << "extra lines " << ::testing::PrintToString(c.extraLines);
}

class GtuserConfigTest : public DoorInitTest,
                         public ::testing::WithParamInterface<GtuserCase> {};

TEST_P(GtuserConfigTest, PortAndNodeComeFromConfigurationLinesFiveAndSix) {
  WriteConfig("C:\\BBS\\GTUSER.BBS", "kivo.cfg", GetParam().extraLines);
  SetCommandTail("kivo.cfg");

  RunInit();  // the GTUSER.BBS reader ends it: there is no such file

  EXPECT_EQ(ds.comPort, GetParam().comPort);
  EXPECT_EQ(ds.nodeNumber, GetParam().nodeNumber);
  EXPECT_EQ(ds.comPortName, GetParam().comPortName);
}

INSTANTIATE_TEST_SUITE_P(Cases, GtuserConfigTest,
                         ::testing::Values(GtuserCase{{}, 1, 1, ""},
                                           GtuserCase{{"2"}, 2, 1, "2"},
                                           GtuserCase{{"3", "4"}, 3, 4, "3"},
                                           GtuserCase{{"0", "-2"}, 1, 1, "0"},
                                           GtuserCase{{"COM2", "x"}, 1, 1, "COM2"}),
                         [](const auto& p) {
                           // The lines are joined into one text because CaseName builds the test's
                           // name from a single string and the index.
                           std::string lines;
                           for (const std::string& line : p.param.extraLines) lines += line + " ";
                           return CaseName(p.index, lines);
                         });

TEST_F(DoorInitTest, GtuserConfigurationLineThatDoesNotFitIsTrappedAtItsCheckpoint) {
  WriteConfig("C:\\BBS\\GTUSER.BBS", "kivo.cfg", {"2", "99999"});
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(RunInit(), 0);

  EXPECT_EQ(ReadFile("JMBLIN.ERR"),
            "Jambline: ERROR #  6  in Line 19  ON 12-21-1994 AT 14:05:09\r\n");
}

TEST_F(DoorInitTest, RemoteFossilCallerOpensTheLinkAndArmsTheCarrierWatch) {
  TestLink& link = UseTestLink();
  // Opens are compared with the count before the run, so the test does not depend on where the
  // link's counter starts.
  const int opensBefore = link.opens;
  WriteFile("door.sys", SampleDoorSys());
  WriteConfig("door.sys");
  SetCommandTail("kivo.cfg /FD");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.localMode, 0);
  EXPECT_EQ(ds.comPort, 1);
  // The signature a FOSSIL driver returns when it is initialised. The test link gives it by
  // default; the test with a silent driver sets it to 0.
  EXPECT_EQ(ds.fossilAnswer, 0x1954);
  EXPECT_EQ(ds.linkOpened, 1);
  EXPECT_EQ(link.opens, opensBefore + 1);
  EXPECT_TRUE(link.open);
  EXPECT_TRUE(CarrierEventEnabled());
  // The remembered cursor must match the local screen after the link is opened, or later output
  // would be placed from a stale position.
  EXPECT_EQ(ds.cursorRow, LocalScreen().row());
  EXPECT_EQ(ds.cursorCol, LocalScreen().col());
}

TEST_F(DoorInitTest, RemoteUartCallerOpensTheLink) {
  TestLink& link = UseTestLink();
  const int opensBefore = link.opens;
  WriteFile("door.sys", SampleDoorSys());
  WriteConfig("door.sys");
  SetCommandTail("kivo.cfg /4");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.useFossil, 0);
  // No driver is asked when /FD is absent, so the answer stays 0 without being an error.
  EXPECT_EQ(ds.fossilAnswer, 0);
  EXPECT_EQ(link.opens, opensBefore + 1);
  EXPECT_TRUE(link.open);
  EXPECT_EQ(ds.linkOpened, 1);
  EXPECT_TRUE(CarrierEventEnabled());
}

TEST_F(DoorInitTest, FossilDriverThatDoesNotAnswerEndsThroughTheShutdown) {
  TestLink& link = UseTestLink();
  // Must be set before DoorInit, which asks the driver while opening the link.
  link.fossilAnswer = 0;
  WriteFile("door.sys", SampleDoorSys());
  WriteConfig("door.sys");
  SetCommandTail("kivo.cfg /FD");

  // Unlike a bad configuration, this failure comes after the drop file was read, so it ends
  // through DoorExit, which writes the file back.
  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), 0);

  EXPECT_TRUE(ScreenShows("Fossil driver not initialized!"));
  EXPECT_NE(ReadFile("door.sys"), SampleDoorSys());  // written back: DoorExit ran
  EXPECT_FALSE(CarrierEventEnabled());
  // A lower bound, because the shutdown may add waits of its own to the notice.
  EXPECT_GE(clock().ElapsedMs(), 5000);
}

struct FirstNameCase {
  const char* userName;
  const char* firstName;
};

void PrintTo(const FirstNameCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.userName);
}

class FirstNameTest : public DoorInitTest, public ::testing::WithParamInterface<FirstNameCase> {};

TEST_P(FirstNameTest, IsTheTextBeforeTheFirstBlank) {
  WriteFile("door.sys", SampleDoorSys({.port = "COM0", .name = GetParam().userName}));
  WriteConfig("door.sys");
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.firstName, GetParam().firstName);
}

// A name with no blank has no text before one, so "CHER" gives an empty first name and not the
// whole name. With two blanks the first one decides.
INSTANTIATE_TEST_SUITE_P(Names, FirstNameTest,
                         ::testing::Values(FirstNameCase{"JOHN Q PUBLIC", "JOHN"},
                                           FirstNameCase{"CHER", ""},
                                           FirstNameCase{"ANN  LEE", "ANN"}),
                         [](const auto& p) { return CaseName(p.index, p.param.userName); });

struct LocalModeCase {
  const char* port;
  const char* speed;
  int16_t localMode;
};

void PrintTo(const LocalModeCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.port) << " at " << ::testing::PrintToString(c.speed);
}

class LocalModeTest : public DoorInitTest, public ::testing::WithParamInterface<LocalModeCase> {};

TEST_P(LocalModeTest, FollowsTheExactConnectSpeedLocal) {
  TestLink& link = UseTestLink();
  const int opensBefore = link.opens;
  WriteFile("door.sys", SampleDoorSys({.port = GetParam().port, .speed = GetParam().speed}));
  WriteConfig("door.sys");
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.localMode, GetParam().localMode);
  // The link is opened once for a remote caller and not at all for a local one; the carrier watch
  // follows the same rule.
  EXPECT_EQ(link.opens, opensBefore + (GetParam().localMode ? 0 : 1));
  EXPECT_EQ(CarrierEventEnabled(), GetParam().localMode == 0);
}

// The comparison is case-sensitive: "Local" is still a remote caller. COM16 is not a usable port,
// so the run becomes local although the speed is 38400.
INSTANTIATE_TEST_SUITE_P(Speeds, LocalModeTest,
                         ::testing::Values(LocalModeCase{"COM1:", "Local", 0},
                                           LocalModeCase{"COM1:", "LOCAL", 1},
                                           LocalModeCase{"COM1:", "38400", 0},
                                           LocalModeCase{"COM16", "38400", 1}),
                         [](const auto& p) {
                           return CaseName(p.index, std::string(p.param.port) + p.param.speed);
                         });

struct FossilCallCase {
  const char* port;
  const char* speed;
  const char* tail;
  int16_t localMode;
  // Can differ from localMode: with /FD a speed of "LOCAL" is shown as such while the caller is
  // remote.
  const char* connectSpeed;  // as the status line shows it
};

void PrintTo(const FossilCallCase& c, std::ostream* os) {
  *os << c.port << " at " << c.speed << " with " << ::testing::PrintToString(c.tail);
}

class FossilCallTest : public DoorInitTest, public ::testing::WithParamInterface<FossilCallCase> {};

// With /FD the caller is on standard input and output whatever the drop
// file's port says ("COM0:" from boards whose callers are all on a pty).
TEST_P(FossilCallTest, LinkIsStandardInputAndOutputWhateverThePort) {
  const FossilCallCase& c = GetParam();
  TestLink& link = UseTestLink();
  const int opensBefore = link.opens;
  WriteFile("door.sys", SampleDoorSys({.port = c.port, .speed = c.speed}));
  WriteConfig("door.sys");
  SetCommandTail(c.tail);

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  EXPECT_EQ(ds.localMode, c.localMode);
  EXPECT_EQ(ds.connectSpeed, c.connectSpeed);
  EXPECT_EQ(link.opens, opensBefore + (c.localMode ? 0 : 1));
  EXPECT_EQ(CarrierEventEnabled(), c.localMode == 0);
}

// The last case is the counterpart of the first: the same drop file without /FD makes the run
// local, and the speed shown changes from 38400 to LOCAL.
INSTANTIATE_TEST_SUITE_P(
    Ports, FossilCallTest,
    ::testing::Values(FossilCallCase{"COM0:", "38400", "kivo.cfg /FD", 0, "38400"},
                      FossilCallCase{"COM0:", "LOCAL", "kivo.cfg /FD", 0, "LOCAL"},
                      FossilCallCase{"COM16", "19200", "kivo.cfg /FD", 0, "19200"},
                      FossilCallCase{"COM1:", "LOCAL", "kivo.cfg /FD", 0, "LOCAL"},
                      FossilCallCase{"COM0:", "38400", "kivo.cfg", 1, "LOCAL"}),
    [](const auto& p) {
      return CaseName(p.index, std::string(p.param.port) + p.param.speed + p.param.tail);
    });

struct BadPortCase {
  const char* name;
  const char* device;     // the value of COM1
  const char* lineTail;   // what the error line ends with
  const char* wholeLine;  // nullptr: only the tail is checked
};

void PrintTo(const BadPortCase& c, std::ostream* os) { *os << c.name; }

class BadPortTest : public DoorInitTest, public ::testing::WithParamInterface<BadPortCase> {
 protected:
  void TearDown() override {
    // COM1 is not in the fixture's list of names. Left set, it would send later tests to the bad
    // device.
    unsetenv("COM1");
    DoorInitTest::TearDown();
  }
};

// The sysop finds the device and the system's reason in the error file; the
// call itself ends through the lost carrier, as a dead port always did.
TEST_P(BadPortTest, LeavesTheDeviceAndTheReasonInTheErrorFile) {
  const BadPortCase& c = GetParam();
  // The variable names the device for port 1. No test link is installed here, so start-up tries to
  // open the real path and gets the system's own error.
  setenv("COM1", c.device, 1);
  WriteFile("door.sys", SampleDoorSys());
  WriteConfig("door.sys");
  SetCommandTail("kivo.cfg");

  // A port that cannot be opened does not stop start-up: DoorInit returns, with the carrier
  // already counted as lost.
  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);

  const std::string errors = ReadFile("JMBLIN.ERR");
  if (c.wholeLine) {
    EXPECT_EQ(errors, std::string(c.wholeLine) + "\r\n");
  }
  const std::string tail = std::string(c.lineTail) + "\r\n";
  // Checked first with ASSERT, because the subtraction below would wrap round if the file were
  // shorter than the tail.
  ASSERT_GE(errors.size(), tail.size()) << errors;
  EXPECT_EQ(errors.substr(errors.size() - tail.size()), tail);
  EXPECT_EQ(errors.find("Jambline: ERROR # "), 0u) << errors;
  // Both are needed for the call to end: the carrier reads as lost, and the watch is armed to
  // notice it.
  EXPECT_NE(SerialCarrierLost(), 0);
  EXPECT_TRUE(CarrierEventEnabled());
}

// In a device name the control character is replaced by a blank, not escaped as in the drop-file
// path, so "/no\x1b[2Jwhere" is logged as "/no [2Jwhere".
INSTANTIATE_TEST_SUITE_P(
    Devices, BadPortTest,
    ::testing::Values(
        BadPortCase{"Missing", "/nonexistent/ttyS9",
                    ": COM1 /nonexistent/ttyS9: No such file or directory",
                    "Jambline: ERROR #  53  in Line 21  ON 12-21-1994 AT 14:05:09: "
                    "COM1 /nonexistent/ttyS9: No such file or directory"},
        BadPortCase{"NotATerminal", "/dev/null",
                    ": COM1 /dev/null: Inappropriate ioctl for device", nullptr},
        BadPortCase{"ControlCharacters", "/no\x1b[2Jwhere", ": COM1 /no [2Jwhere: No such file or directory",
                    nullptr}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

TEST_F(DoorInitTest, DosBelowThreeIsRefusedAndShutsDownWithoutADropFile) {
  SetDosVersionForTest(2);
  WriteFile("door.sys", SampleDoorSys());
  WriteConfig("door.sys");
  SetCommandTail("kivo.cfg");
  const int beeps = LocalBeepCount();
  std::string duringFirstWait;
  // The notice is gone from the screen by the end of the run, so row 2 is copied while the first
  // wait is on. The empty check keeps later waits from overwriting the copy.
  clock().onWait = [&](ManualClock&) {
    if (duringFirstWait.empty()) duringFirstWait = ScreenText(2);
  };

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), 0);

  // The message is 52 characters long; the rest of the row is left out of the comparison.
  EXPECT_EQ(duringFirstWait.substr(0, 52), "This program requires the use of DOS 3.x and above!!");
  // The shutdown runs before any drop file was read, so it has no format to write back and shows
  // its failure banner instead.
  EXPECT_EQ(ScreenText(20, 20, 46), "Error writing System File!!");
  EXPECT_EQ(ReadFile("door.sys"), SampleDoorSys());  // never read, never written
  EXPECT_EQ(ds.linkOpened, 0);
  // Two beeps round the notice, one more with the write-back banner; the
  // notice stays 3 seconds, the banner 4.
  EXPECT_EQ(LocalBeepCount(), beeps + 3);
  EXPECT_EQ(clock().ElapsedMs(), 7000);
}

}  // namespace
}  // namespace door::test
