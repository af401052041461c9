// PCBOARD.SYS (type 1): the drop-file record, PCBOARD.DAT and the caller's
// users-file record read into the door record and written back with only
// the written fields changed; the log-off record and the caller log.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "base/door_state.h"
#include "support/case_names.h"
#include "dropfile/drop_registry.h"
#include "getsys/pcboard_files.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "support/pcboard_fixture.h"
#include "putsys/drop_writers.h"
#include "support/command_tail.h"

namespace door::test {
namespace {

// Records are 400 bytes long and numbered from 1, so record 2 starts at (2 - 1) * 400.
constexpr size_t kCallerRecord = 400;  // where record 2 starts in the users file

// Two bytes, low byte first, negative values in two's complement: 48 gives 30 00 and -3 gives FD
// FF.
std::string Le16(int32_t value) { return RecordBytes::Le(value, 2); }

// pcboardSys and usersFile hold the bytes the files are expected to start from. A test that
// changes a file and later compares it as a whole must change these strings too.
class PcboardSysTest : public PcboardNodeTest {
 protected:
  void Read() {
    // ReadPcboardSys takes no argument and finds its file through the door record, so the path
    // must be set before the call.
    ds.dropFilePath = kPcboardSysPath;
    ReadPcboardSys();
  }
  // Compares both files in full, so a stray change anywhere, even in another caller's record,
  // fails the test. The userRecord offsets count from the start of the caller's record and are
  // moved by 400 here: 107 becomes 507 in the file. Empty maps mean that nothing may differ.
  void ExpectFilesChangedOnly(const std::map<size_t, std::string>& pcboard,
                              const std::map<size_t, std::string>& userRecord) {
    ExpectBytes(ReadFile("node3/pcboard.sys"), pcboardSys, pcboard, "PCBOARD.SYS");
    std::map<size_t, std::string> users;
    for (const auto& [offset, raw] : userRecord) users[kCallerRecord + offset] = raw;
    ExpectBytes(ReadFile("main/users"), usersFile, users, "users file");
  }
};

TEST_F(PcboardSysTest, FillsTheRecordFromAllThreeFiles) {
  Read();
  EXPECT_EQ(ds.dropFileType, DropFileType::PcboardSys);
  // PCBOARD.SYS
  EXPECT_EQ(ds.screenDisplay, -1);
  // The switches read as -1 for on and 0 for off, the values that go back into the file as "-1"
  // and " 0".
  EXPECT_EQ(ds.printerOn, 0);
  EXPECT_EQ(ds.pageBell, -1);
  EXPECT_EQ(ds.callerAlarm, 0);
  EXPECT_EQ(ds.sysopNextFlag, "");
  EXPECT_EQ(ds.errorCorrected, -1);
  EXPECT_EQ(ds.graphicsMode, "Y");
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.nodeChatFlag, "C");
  EXPECT_EQ(ds.lockedSpeed, "38400");
  EXPECT_EQ(ds.connectSpeed, "14400");
  // This number picks the caller's record in the users file, so the fields checked at the end of
  // this test depend on it.
  EXPECT_EQ(ds.userRecord, 2);
  EXPECT_EQ(ds.firstName, "JOHN");
  EXPECT_EQ(ds.password, "OPEN SESAME");
  // Minutes since midnight, 833 for 13:53; loginTime keeps the same moment as text.
  EXPECT_EQ(ds.loginMinute, 13 * 60 + 53);
  EXPECT_EQ(ds.minutesUsed, 12);
  EXPECT_EQ(ds.loginTime, "13:53");
  EXPECT_EQ(ds.timeAllowed, 90);
  // The file holds the allowance in K and the door record in bytes, so 50 becomes 51200.
  EXPECT_EQ(ds.downloadBytesAllowed, 50 * 1024);
  EXPECT_EQ(ds.conference, "3");
  EXPECT_EQ(ds.languageExt, ".SP ");
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(ds.timeLeftAtStart, 60);
  EXPECT_EQ(ds.nodeNumber, 3);
  EXPECT_EQ(ds.comPort, 1);
  // PCBOARD.DAT
  EXPECT_EQ(ds.usersFilePath, "MAIN\\USERS");
  EXPECT_EQ(ds.callerLogPath, "MAIN\\CALLER");
  // the users file, record 2
  EXPECT_EQ(ds.city, "SPRINGFIELD, IL");
  EXPECT_EQ(ds.dataPhone, "217-555-3434");
  EXPECT_EQ(ds.homePhone, "217-555-1212");
  // The file has 940615 here, which is turned round to mm-dd-yy. The last scan date and the
  // expiration date stay in the file's yymmdd order.
  EXPECT_EQ(ds.lastCallDate, "06-15-94");
  EXPECT_EQ(ds.expertMode, "N");
  EXPECT_EQ(ds.protocol, "Z");
  EXPECT_EQ(ds.lastScanDate, "941219");
  EXPECT_EQ(ds.securityLevel, 110);
  EXPECT_EQ(ds.timesOn, 42);
  EXPECT_EQ(ds.screenLength, 23);
  EXPECT_EQ(ds.uploads, 5);
  EXPECT_EQ(ds.downloads, 120);
  // The comment keeps its trailing blanks: 17 characters of text and 13 blanks make 30. The city,
  // by contrast, comes without padding.
  EXPECT_EQ(ds.comment, "Likes slide shows" + std::string(13, ' '));
  EXPECT_EQ(ds.timeUsedToday, 17);
  EXPECT_EQ(ds.expirationDate, "951231");
}

// After a call only the bytes of what changed differ, in both files.
struct WriteBackCase {
  const char* name;
  // Runs between reading and writing and edits the global door record, as a call would.
  std::function<void()> change;
  std::map<size_t, std::string> pcboard;     // PCBOARD.SYS offset -> bytes
  std::map<size_t, std::string> userRecord;  // offset in the caller's record -> bytes
};

// GoogleTest finds this overload by its name and prints the case's name in messages instead of the
// struct's raw bytes.
void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

class PcboardSysWriteBack : public PcboardSysTest,
                            public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(PcboardSysWriteBack, OnlyTheChangedFieldsDiffer) {
  Read();
  // The write-back stores timeLeft, while reading fills timeLeftAtStart. Making them equal keeps
  // the two bytes at offset 109 as they were. It is done before change() so that a case can still
  // set its own timeLeft.
  ds.timeLeft = ds.timeLeftAtStart;
  GetParam().change();
  WritePcboardSys();
  ExpectFilesChangedOnly(GetParam().pcboard, GetParam().userRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PcboardSysWriteBack,
    ::testing::Values(
        WriteBackCase{"NothingChanged", [] {}, {}, {}},
        WriteBackCase{"TimeSpentInTheDoor",
                      [] {
                        // Twelve minutes pass: the time left goes from 60 to 48 and the minutes
                        // used from 12 to 24. Each is a two-byte field in PCBOARD.SYS, and the
                        // users file stays as it was.
                        ds.timeLeft = 48;
                        ds.minutesUsed = 24;
                      },
                      {{109, Le16(48)}, {54, Le16(24)}},
                      {}},
        WriteBackCase{"SysopKeys",
                      [] {
                        // Each switch takes two characters, so 0 is written with a leading blank.
                        // The security level goes to the users file instead, as one byte: 115 is
                        // 0x73.
                        ds.screenDisplay = 0;
                        ds.printerOn = -1;
                        ds.callerAlarm = -1;
                        ds.sysopNextFlag = "X";
                        ds.securityLevel = 115;
                        ds.timeLeft = 65;
                      },
                      {{0, " 0"}, {2, "-1"}, {6, "-1"}, {8, "X"}, {109, Le16(65)}},
                      {{107, "\x73"}}},
        // 70000 uploads keep their low 16 bits; 65536 + 120 downloads read as 120.
        WriteBackCase{"CountsKeepTheirLow16Bits",
                      [] {
                        // 70000 - 65536 = 4464, which is 0x1170 and is stored as 70 11. The
                        // downloads come back to the 120 already in the file, so only the uploads
                        // appear in the expected changes.
                        ds.uploads = 70000;
                        ds.downloads = 65536 + 120;
                      },
                      {},
                      {{111, "\x70\x11"}}},
        WriteBackCase{"ByteFieldsAtTheirLimits",
                      [] {
                        // The lowest and the highest value that one byte can hold; both must go
                        // through without a failure.
                        ds.securityLevel = 0;
                        ds.screenLength = 255;
                      },
                      {},
                      {{107, std::string(1, '\0')}, {110, "\xff"}}},
        WriteBackCase{"LanguageLosesItsOuterBlanks", [] { ds.languageExt = " SP "; },
                      {{80, "SP  "}},
                      {}},
        // The allowance goes back in whole K.
        WriteBackCase{"DownloadAllowanceInWholeK",
                      [] { ds.downloadBytesAllowed = 7 * 1024 + 1023; },
                      {{63, Le16(7)}},
                      {}},
        WriteBackCase{"NoColour", [] { ds.graphicsMode = "N"; }, {{11, "N"}}, {}},
        WriteBackCase{"NewCityAndPhones",
                      [] {
                        // Text is cut or padded to the width of its field: the city stops after 24
                        // characters, and the one-digit phone number is filled with blanks to 13.
                        ds.city = "A CITY NAME LONGER THAN TWENTY-FOUR";
                        ds.homePhone = "1";
                      },
                      {},
                      {{25, "A CITY NAME LONGER THAN "}, {74, "1            "}}},
        WriteBackCase{"ExpertProtocolAndDates",
                      [] {
                        // The flag and the protocol are neighbours at 98 and 99, so "Y " covers
                        // both, the empty protocol being written as a blank. The last call date
                        // turns back into yymmdd, the scan date is copied as it is, and the empty
                        // expiration date becomes six blanks.
                        ds.expertMode = "Y";
                        ds.protocol = "";
                        ds.lastCallDate = "12-21-94";
                        ds.lastScanDate = "941221";
                        ds.expirationDate = "";
                        ds.timesOn = 43;
                      },
                      {},
                      {{87, "941221"},
                       {98, "Y "},
                       {101, "941221"},
                       {108, Le16(43)},
                       {185, "      "}}}),
    [](const ::testing::TestParamInfo<WriteBackCase>& param) { return param.param.name; });

// Bytes that mean something else elsewhere are data inside a field: a
// Ctrl-Z or a NUL in the comment goes back exactly as it was.
TEST_F(PcboardSysTest, CommentBytesGoBackUnchanged) {
  // The NUL is added as a single character because a string built from a literal would end at it.
  const std::string comment = std::string("Ctrl-Z \x1a and NUL ") + '\0' + " inside";
  // The changed text becomes the new starting point, so the comparison at the end expects the
  // Ctrl-Z and the NUL to be in the file.
  usersFile = With(usersFile, kCallerRecord + 123, comment);
  WriteFile("main/users", usersFile);
  Read();
  // Only the front is compared, since the comment read from the file also has the rest of the
  // field behind it.
  EXPECT_EQ(ds.comment.substr(0, comment.size()), comment);
  ds.timeLeft = ds.timeLeftAtStart;
  WritePcboardSys();
  ExpectFilesChangedOnly({}, {});
}

// Single PCBOARD.SYS fields: what is read, and what goes back.
struct FieldCase {
  const char* name;
  size_t offset;
  std::string raw;
  std::function<void()> check;
  // This can differ from raw, because some values are written in a standard form: "y" is read as
  // no colour and goes back as "N", and "1 " is read as off and goes back as " 0". Other values,
  // such as "Local", return in the BBS's own spelling although the door record holds "LOCAL".
  std::string writtenBack;  // the field's bytes after the write-back
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class PcboardSysField : public PcboardSysTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(PcboardSysField, ReadsAndWritesBack) {
  const FieldCase& c = GetParam();
  pcboardSys = With(pcboardSys, c.offset, c.raw);
  WriteFile("node3/pcboard.sys", pcboardSys);
  Read();
  // The check has to come before the write-back, so that it sees the door record as reading left
  // it.
  c.check();
  ds.timeLeft = ds.timeLeftAtStart;
  WritePcboardSys();
  // Only the field itself is compared, over the length of writtenBack.
  EXPECT_EQ(ReadFile("node3/pcboard.sys").substr(c.offset, c.writtenBack.size()), c.writtenBack);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PcboardSysField,
    ::testing::Values(
        FieldCase{"SysopMarkBlank", 8, " ", [] { EXPECT_EQ(ds.sysopNextFlag, ""); }, " "},
        FieldCase{"SysopMarkX", 8, "X", [] { EXPECT_EQ(ds.sysopNextFlag, "X"); }, "X"},
        FieldCase{"SysopMarkN", 8, "N", [] { EXPECT_EQ(ds.sysopNextFlag, "N"); }, "N"},
        FieldCase{"ConnectSpeedLocal", 18, "Local",
                  [] { EXPECT_EQ(ds.connectSpeed, "LOCAL"); }, "Local"},
        FieldCase{"ConnectSpeedShortWithBlanks", 18, " 2400",
                  [] { EXPECT_EQ(ds.connectSpeed, "2400"); }, " 2400"},
        FieldCase{"Download50K", 63, Le16(50),
                  [] { EXPECT_EQ(ds.downloadBytesAllowed, 51200); }, Le16(50)},
        FieldCase{"DownloadNone", 63, Le16(0), [] { EXPECT_EQ(ds.downloadBytesAllowed, 0); },
                  Le16(0)},
        FieldCase{"DownloadLargest", 63, Le16(32767),
                  [] { EXPECT_EQ(ds.downloadBytesAllowed, 32767 * 1024); }, Le16(32767)},
        FieldCase{"GraphicsLowerCaseIsNotColour", 11, "y",
                  [] { EXPECT_EQ(ds.colorMode, 0); }, "N"},
        FieldCase{"SwitchOtherThanMinusOneIsOff", 2, "1 ", [] { EXPECT_EQ(ds.printerOn, 0); },
                  " 0"},
        FieldCase{"NodeByteAbove127", 111, "\xC8", [] { EXPECT_EQ(ds.nodeNumber, 200); },
                  "\xC8"},
        FieldCase{"PortNotADigit", 125, "L", [] { EXPECT_EQ(ds.comPort, 0); }, "L"},
        FieldCase{"NegativeTimeLeft", 109, Le16(-3),
                  [] { EXPECT_EQ(ds.timeLeftAtStart, -3); }, Le16(-3)},
        FieldCase{"NodeChatMarkKeptAsItIs", 12, std::string(1, '\0'),
                  [] { EXPECT_EQ(ds.nodeChatFlag, std::string(1, '\0')); },
                  std::string(1, '\0')}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

// The users file's last date on is yymmdd; the door keeps mm-dd-yy.
struct DateCase {
  // The six characters in the users file, which must also be there again after the write-back.
  const char* field;
  const char* lastCallDate;
};

TEST_F(PcboardSysTest, LastDateOnBothWays) {
  const DateCase cases[] = {{"940615", "06-15-94"}, {"000101", "01-01-00"},
                            // no date at all: kept blank, never "----"
                            {"      ", ""},
                            // not six characters: kept as the BBS wrote it
                            {"9406  ", "9406"}};
  for (const DateCase& c : cases) {
    // All cases share one test, so the door record and both files are set up again each time;
    // otherwise a case would start from what the last write-back left.
    ResetDoorState();
    usersFile = With(SampleUsersFile(), kCallerRecord + 87, c.field);
    WriteFile("main/users", usersFile);
    WriteFile("node3/pcboard.sys", pcboardSys);
    Read();
    EXPECT_EQ(ds.lastCallDate, c.lastCallDate) << c.field;
    ds.timeLeft = ds.timeLeftAtStart;
    WritePcboardSys();
    // The file gets its own form back: "06-15-94" turns into 940615 again, the empty date into six
    // blanks, and "9406" is padded to six characters.
    EXPECT_EQ(ReadFile("main/users").substr(kCallerRecord + 87, 6), c.field);
  }
}

TEST_F(PcboardSysTest, LocalConnectSpeedMakesALocalCallAtStartUp) {
  WriteFile("node3/pcboard.sys", With(pcboardSys, 18, "Local"));
  // The first line of the configuration names the drop file, with a DOS backslash, and start-up
  // reads that file through it.
  WriteFile("kivo.cfg", "node3\\pcboard.sys\r\nKivo BBS\r\nSam\r\nSysop\r\n");
  SetCommandTail("kivo.cfg");
  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);
  // The command tail outlives this call, so it is emptied again for whatever runs next.
  SetCommandTail("");
  EXPECT_EQ(ds.dropFileType, DropFileType::PcboardSys);
  EXPECT_EQ(ds.connectSpeed, "LOCAL");
  // The call is local because of the speed text alone: "Local" is read as "LOCAL", the local mode
  // is set, and no link is opened.
  EXPECT_EQ(ds.localMode, 1);
  EXPECT_EQ(ds.linkOpened, 0);
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(ds.firstName, "JOHN");
}

TEST_F(PcboardSysTest, PcbdatNamesTheConfigurationText) {
  // With the file beside PCBOARD.SYS gone, the configuration can only come from the path in
  // PCBDAT.
  std::filesystem::remove(dir() / "node3/pcboard.dat");
  std::filesystem::create_directory(dir() / "config");
  WriteFile("config/pcb.dat", SamplePcboardDat(119, "MAIN\\USERS", "MAIN\\ELSEWHERE"));
  // The value is in DOS form; the upper-case name with a backslash has to find config/pcb.dat on
  // the disk.
  setenv("PCBDAT", "CONFIG\\PCB.DAT", 1);
  Read();
  // The environment belongs to the whole process, so a value left behind would steer later tests
  // to this file.
  unsetenv("PCBDAT");
  // This log path is written only into config/pcb.dat, which shows which file was read.
  EXPECT_EQ(ds.callerLogPath, "MAIN\\ELSEWHERE");
  EXPECT_EQ(ds.city, "SPRINGFIELD, IL");
}

TEST_F(PcboardSysTest, EmptyPcbdatMeansTheDerivedName) {
  // The variable exists but is empty, which is not the same as unset. Reading must then fall back
  // to the pcboard.dat beside the drop file.
  setenv("PCBDAT", "", 1);
  Read();
  unsetenv("PCBDAT");
  EXPECT_EQ(ds.callerLogPath, "MAIN\\CALLER");
}

// A BBS that wrote no caller leaves the speed blank: the door ends at once,
// without a word, reading and writing nothing more.
TEST_F(PcboardSysTest, BlankConnectSpeedEndsSilently) {
  WriteFile("node3/pcboard.sys", With(pcboardSys, 18, "     "));
  // Reading on would now fail with error 53, as the missing-file case further down shows. Ending
  // with 0 instead proves that the reader stopped at the blank speed, before it looked for this
  // file.
  std::filesystem::remove(dir() / "node3/pcboard.dat");
  const int beeps = LocalBeepCount();
  EXPECT_EQ(ExpectEnd([this] { Read(); }), 0);
  EXPECT_EQ(ds.usersFilePath, "");
  EXPECT_EQ(LocalBeepCount(), beeps);
  // The test clock has not moved, so the door did not pause before it ended.
  EXPECT_EQ(clock().ElapsedMs(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir() / "JMBLIN.ERR"));
  EXPECT_EQ(ReadFile("main/users"), usersFile);
}

// Damaged or missing files are trapped failures at the step that met them.
enum class Damage { Replace, Remove, MakeDirectory };

struct DamageCase {
  const char* name;
  const char* file;
  Damage damage;
  std::string content;  // Replace: the file's new content
  // In the cases below 53 goes with a missing file, 62 with one that ends too early, 63 with a
  // record number below 1, and 75 with a directory in the file's place.
  int16_t errorNumber;
  // Tells which step failed: 50 for PCBOARD.SYS, 60 for PCBOARD.DAT and 70 for the users file.
  int16_t location;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class PcboardSysDamage : public PcboardSysTest, public ::testing::WithParamInterface<DamageCase> {};

// The short files sit right at the limits: 127 of 128 bytes, 118 of 119 lines, and 799 bytes where
// record 2 ends at 800. A users file with a single caller ends at 400, just where record 2 would
// start.
TEST_P(PcboardSysDamage, IsATrappedFailure) {
  const DamageCase& c = GetParam();
  if (c.damage == Damage::Replace) {
    WriteFile(c.file, c.content);
  } else {
    // The file has to go first even for MakeDirectory, because a directory cannot be created under
    // a name that a file still holds.
    std::filesystem::remove(dir() / c.file);
    if (c.damage == Damage::MakeDirectory) std::filesystem::create_directory(dir() / c.file);
  }
  const DoorFailure failure = FailureOf([this] { Read(); });
  EXPECT_EQ(failure.errorNumber, c.errorNumber);
  EXPECT_EQ(failure.location, c.location);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PcboardSysDamage,
    ::testing::Values(
        DamageCase{"PcboardSysOneByteShort", "node3/pcboard.sys", Damage::Replace,
                   SamplePcboardSys().str().substr(0, 127), 62, 50},
        DamageCase{"PcboardDatOfOnly118Lines", "node3/pcboard.dat", Damage::Replace,
                   SamplePcboardDat(118), 62, 60},
        DamageCase{"PcboardDatMissing", "node3/pcboard.dat", Damage::Remove, "", 53, 60},
        DamageCase{"UsersFileEndsInsideTheRecord", "main/users", Damage::Replace,
                   SampleUsersFile().substr(0, 799), 62, 70},
        DamageCase{"UsersFileHoldsOneCaller", "main/users", Damage::Replace,
                   SampleUserRecord().str(), 62, 70},
        DamageCase{"UsersFileMissing", "main/users", Damage::Remove, "", 53, 70},
        DamageCase{"UsersFileADirectory", "main/users", Damage::MakeDirectory, "", 75, 70},
        DamageCase{"RecordNumberZero", "node3/pcboard.sys", Damage::Replace,
                   SamplePcboardSys().I16(23, 0).str(), 63, 70},
        DamageCase{"RecordNumberNegative", "node3/pcboard.sys", Damage::Replace,
                   SamplePcboardSys().I16(23, -1).str(), 63, 70}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

// Every length short of a whole record is refused the same way.
TEST_F(PcboardSysTest, EveryTruncatedPcboardSysIsInputPastEnd) {
  // Runs from the empty file to 127 bytes, one short of a record. The location must stay 50, so
  // the failure comes before any other file is read.
  for (size_t length = 0; length < 128; ++length) {
    WriteFile("node3/pcboard.sys", pcboardSys.substr(0, length));
    const DoorFailure failure = FailureOf([this] { Read(); });
    EXPECT_EQ(failure.errorNumber, 62) << length << " bytes";
    EXPECT_EQ(failure.location, 50) << length << " bytes";
  }
}

// A value the users file's one-byte fields cannot hold ends the write-back
// before anything is written.
struct TooBigCase {
  const char* name;
  int32_t securityLevel;
  int16_t screenLength;
};

TEST_F(PcboardSysTest, LevelOrPageLengthBeyondAByteIsTrappedAndWritesNothing) {
  // Covers both sides of the range 0 to 255 for the level and the upper side for the page length.
  // The field not under test keeps its sample value, so only one of the two can cause the failure.
  const TooBigCase cases[] = {{"level 256", 256, 23}, {"level -1", -1, 23},
                              {"page length 256", 110, 256}};
  for (const TooBigCase& c : cases) {
    ResetDoorState();
    Read();
    // Differs from the 60 in the file, so a PCBOARD.SYS written before the failure would show up
    // in the last comparison.
    ds.timeLeft = 30;
    ds.securityLevel = c.securityLevel;
    ds.screenLength = c.screenLength;
    const DoorFailure failure = FailureOf([] { WritePcboardSys(); });
    EXPECT_EQ(failure.errorNumber, 5) << c.name;
    EXPECT_EQ(failure.location, 71) << c.name;
    EXPECT_EQ(ReadFile("main/users"), usersFile) << c.name;
    // Both files are unchanged, so the range check has to come before the first write to either of
    // them. Moving it behind the PCBOARD.SYS write would leave the two files out of step.
    EXPECT_EQ(ReadFile("node3/pcboard.sys"), pcboardSys) << c.name;
  }
}

// Two nodes of the BBS end their calls at the same moment: each rewrites its
// own caller's users-file record over and over, and afterwards each record
// is exactly as its own node last left it, the third caller's untouched.
TEST_F(PcboardSysTest, TwoNodesWriteBackTwoCallersOfOneUsersFileAtOnce) {
  std::filesystem::create_directory(dir() / "node4");
  // The second node works on users-file record 3 and carries node number 4; the rest of its
  // PCBOARD.SYS is the sample's.
  WriteFile("node4/pcboard.sys", SamplePcboardSys().I16(23, 3).Byte(111, 4).str());
  WriteFile("node4/pcboard.dat", SamplePcboardDat());
  constexpr int kRounds = 150;
  // The pipe is a starting gate: both children wait on its read end, and the parent opens it by
  // closing the write end, so neither gets a head start while the other is being forked.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  // Forks one node. The parent gets the process id back at once; the child has its own copy of the
  // door record, does all its rounds and leaves through _exit.
  auto node = [&](const char* path) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    int code = 0;
    try {
      char start = 0;
      // The child must close its own copy of the write end. While any copy is open the read below
      // cannot see the end of the pipe and would wait for ever.
      close(go[1]);
      // Nothing is ever written to the pipe, so 0, the end of the pipe, is the only good result.
      if (read(go[0], &start, 1) != 0) _exit(2);
      ds.dropFilePath = path;
      ReadPcboardSys();
      ds.timeLeft = 30;
      for (int16_t round = 1; round <= kRounds; ++round) {
        // The value changes with each round, so every write-back has something new to store; the
        // last one leaves 150.
        ds.timesOn = round;
        ds.securityLevel = ds.nodeNumber * 10;
        ds.city = "NODE " + std::to_string(ds.nodeNumber);
        WritePcboardSys();
      }
    } catch (...) {
      // An exception must not travel on into the test runner's code inside the child. It becomes
      // exit code 1, which the parent reports as a failure.
      code = 1;
    }
    // Ends the child without running destructors or exit handlers, so the test's directory and the
    // runner's output are left to the parent.
    _exit(code);
  };
  const pid_t node3 = node("NODE3\\PCBOARD.SYS");
  const pid_t node4 = node("NODE4\\PCBOARD.SYS");
  close(go[0]);
  // Closes the last open write end and so releases both children together.
  close(go[1]);
  for (const pid_t pid : {node3, node4}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // The expected record is the sample with that seed and just three fields replaced: the city, the
  // level (30 or 40) and the times on, 150 from the last round. All other bytes must have survived
  // 150 rewrites beside the other node's.
  auto expectedRecord = [](uint8_t seed, int nodeNumber) {
    return SampleUserRecord(seed)
        .Text(25, 24, "NODE " + std::to_string(nodeNumber))
        .Byte(107, static_cast<uint8_t>(nodeNumber * 10))
        .I16(108, kRounds)
        .str();
  };
  const std::string users = ReadFile("main/users");
  // Three records of 400 bytes; the writers neither lengthen the file nor cut it.
  ASSERT_EQ(users.size(), 1200u);
  EXPECT_EQ(users.substr(0, 400), SampleUserRecord(5).str());
  EXPECT_EQ(users.substr(400, 400), expectedRecord(23, 3));
  // Record 3 of the sample file is another caller's; node 4 has made it its own.
  EXPECT_EQ(users.substr(800, 400), expectedRecord(77, 4));
}

// ---- the log-off ----

std::string LogLine(std::string text) {
  // Pads or cuts the text to 62 characters. With the line end each log record is 64 bytes long,
  // which the append test further down relies on.
  text.resize(62, ' ');
  return text + "\r\n";
}

// The four records of one log-off, 256 bytes in all. The minutes come with their sign position
// filled in by the caller: " 24" for 24, "-2" for a negative count. Date and time are fixed, so
// the door's clock must stand at that moment.
std::string CallerLogEntry(const std::string& node, const std::string& minutes) {
  return LogLine("      Logged off from (BBS Kivo)") + LogLine("      Minutes Used:" + minutes) +
         LogLine("12-21-94 (14:05) (" + node + ") JOHN Q PUBLIC Off Normally") +
         LogLine(std::string(62, '*'));
}

// What the BBS finds in PCBOARD.SYS after a log-off: the switches and the
// mark, blanks after them.
std::string LogOffRecord(const std::string& switches) { return switches + std::string(119, ' '); }

TEST_F(PcboardSysTest, LogOffLeavesARecordWithoutCallerAndFourLogRecords) {
  Read();
  ds.timeLeft = 40;
  ds.minutesUsed = 24;
  ds.printerOn = -1;
  ds.sysopNextFlag = "X";
  ds.securityLevel = 120;
  // Makes the write-back take the log-off path: PCBOARD.SYS is replaced as a whole instead of
  // field by field, and the caller log gets its entry.
  ds.logOffRequested = 1;
  WritePcboardSys();

  // The nine characters are screen, printer, page bell, caller alarm and the sysop mark; 119
  // blanks fill the record to 128 bytes. The time left of 40 is not in it, since nothing about the
  // caller stays.
  EXPECT_EQ(ReadFile("node3/pcboard.sys"), LogOffRecord("-1-1-1 0X"));
  EXPECT_EQ(ReadFile("main/CALLER3"), CallerLogEntry("3", " 24"));
  // The caller's own record is still updated on a log-off: the new level 120 is stored as 0x78.
  ExpectBytes(ReadFile("main/users"), usersFile, {{kCallerRecord + 107, "\x78"}}, "users file");
}

struct CallerLogCase {
  const char* name;
  // Goes into PCBOARD.SYS as the raw byte at 111 and decides the name of the log: 3 and 12 are
  // added to the configured name, 0 leaves it bare.
  uint8_t node;
  const char* logFile;
  int16_t minutesUsed;
  const char* minutesText;
};

void PrintTo(const CallerLogCase& c, std::ostream* os) { *os << c.name; }

class PcboardCallerLog : public PcboardSysTest,
                         public ::testing::WithParamInterface<CallerLogCase> {};

TEST_P(PcboardCallerLog, NamedByTheNodeAndAppendedAtWholeRecords) {
  const CallerLogCase& c = GetParam();
  WriteFile("node3/pcboard.sys", With(pcboardSys, 111, std::string(1, static_cast<char>(c.node))));
  // A log that ends in part of a record: the entry starts at the last whole one.
  const std::string earlier = std::string(63, 'e') + "\n" + std::string(64, 'f');
  // The log is 130 bytes long: two whole records of 64 and two bytes over. The entry must start at
  // 128, so the "xx" is overwritten and does not appear in the expected text.
  WriteFile(c.logFile, earlier + "xx");
  Read();
  ds.timeLeft = 10;
  ds.minutesUsed = c.minutesUsed;
  ds.logOffRequested = 1;
  WritePcboardSys();
  EXPECT_EQ(ReadFile(c.logFile),
            earlier + CallerLogEntry(std::to_string(c.node), c.minutesText));
}

INSTANTIATE_TEST_SUITE_P(Nodes, PcboardCallerLog,
                         ::testing::Values(CallerLogCase{"Node3", 3, "main/CALLER3", 7, " 7"},
                                           CallerLogCase{"Node0", 0, "main/CALLER", 7, " 7"},
                                           CallerLogCase{"Node12", 12, "main/CALLER12", 0, " 0"},
                                           CallerLogCase{"NegativeMinutes", 3, "main/CALLER3", -2,
                                                         "-2"}),
                         [](const auto& p) { return std::string(p.param.name); });

// No log is written beforehand, so the entry has to be the whole content of the new file, starting
// at its first byte.
TEST_F(PcboardSysTest, MissingCallerLogIsCreated) {
  Read();
  ds.timeLeft = 10;
  ds.minutesUsed = 3;
  ds.logOffRequested = 1;
  WritePcboardSys();
  EXPECT_EQ(ReadFile("main/CALLER3"), CallerLogEntry("3", " 3"));
}

// The whole shutdown with the log-off choice: the BBS learns it from the
// exit code and the two files.
TEST_F(PcboardSysTest, DoorExitWithLogOffEndsWith62) {
  Read();
  ds.localMode = 1;  // no modem to hang up
  ds.timeLeft = 50;
  ds.minutesUsed = 15;
  // The exit code 62 and the files checked below belong together: DoorExit has to write the files
  // before it ends the program.
  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), 62);
  // No sysop key was used, so the switches are the ones read at the start and the mark is a blank.
  EXPECT_EQ(ReadFile("node3/pcboard.sys"), LogOffRecord("-1 0-1 0 "));
  EXPECT_EQ(ReadFile("main/CALLER3"), CallerLogEntry("3", " 15"));
  EXPECT_EQ(ReadFile("main/users"), usersFile);
}

// Looks the row up by a full DOS path, which must lead to the type through the file's name.
// Comparing the function addresses ties the registry to the same two functions that the tests
// above call directly.
TEST_F(PcboardSysTest, ReaderAndWriterAreTheRegistryRow) {
  const DropFormat* row = DropFormatForPath("C:\\PCB\\NODE3\\PCBOARD.SYS");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->type, DropFileType::PcboardSys);
  EXPECT_EQ(row->read, &ReadPcboardSys);
  EXPECT_EQ(row->write, &WritePcboardSys);
}

}  // namespace
}  // namespace door::test
