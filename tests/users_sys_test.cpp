// USERS.SYS (type 2): the USERS.SYS record (short or long by its version),
// the PCBOARD.SYS beside it, PCBOARD.DAT and the users-file record, read and
// written back; the day numbers; the log-off.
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
#include "support/pcboard_fixture.h"
#include "putsys/drop_writers.h"

namespace door::test {
namespace {

constexpr size_t kCallerRecord = 400;

std::string Le16(int32_t value) { return RecordBytes::Le(value, 2); }
std::string Le32(int64_t value) { return RecordBytes::Le(value, 4); }

class UsersSysTest : public PcboardNodeTest {
 protected:
  void SetUp() override {
    PcboardNodeTest::SetUp();
    // Type 2 never writes the language: blanks around it would show if it did.
    pcboardSys = With(pcboardSys, 80, " SP ");
    WriteFile("node3/pcboard.sys", pcboardSys);
    UseUsersSys(SampleUsersSys(1499).str());
  }
  void UseUsersSys(const std::string& bytes) {
    usersSys = bytes;
    WriteFile("node3/users.sys", usersSys);
  }
  void Read() {
    ds.dropFilePath = kUsersSysPath;
    ReadUsersSys();
  }
  // A call that changed nothing: the time left as at the start, the
  // minutes used as PCBOARD.SYS has them.
  void ReadQuietCall() {
    Read();
    ds.timeLeft = ds.timeLeftAtStart;
    ds.minutesUsed = 12;
  }
  std::string usersSys;
};

TEST_F(UsersSysTest, ShortRecordFillsTheRecord) {
  Read();
  EXPECT_EQ(ds.dropFileType, DropFileType::UsersSys);
  // PCBOARD.SYS, the type-2 fields only
  EXPECT_EQ(ds.screenDisplay, -1);
  EXPECT_EQ(ds.pageBell, -1);
  EXPECT_EQ(ds.connectSpeed, "14400");
  EXPECT_EQ(ds.lockedSpeed, "38400");
  EXPECT_EQ(ds.userRecord, 2);
  EXPECT_EQ(ds.firstName, "JOHN");
  EXPECT_EQ(ds.loginTime, "13:53");
  EXPECT_EQ(ds.downloadBytesAllowed, 51200);
  EXPECT_EQ(ds.timeLeftAtStart, 60);
  EXPECT_EQ(ds.nodeNumber, 3);
  EXPECT_EQ(ds.minutesUsed, 0);
  EXPECT_EQ(ds.languageExt, "");
  // the users file: the three dates only (its city is not read)
  EXPECT_EQ(ds.lastCallDate, "06-15-94");
  EXPECT_EQ(ds.lastScanDate, "941219");
  EXPECT_EQ(ds.expirationDate, "951231");
  // USERS.SYS, its NUL-padded texts read as trimmed text
  EXPECT_EQ(ds.usersSysVersion, 1499);
  EXPECT_EQ(ds.usersSysRecordLength, 258);
  EXPECT_EQ(ds.userName, "JOHN Q PUBLIC");
  EXPECT_EQ(ds.city, "SHELBYVILLE, IL");
  EXPECT_EQ(ds.password, "OPEN SESAME");
  EXPECT_EQ(ds.dataPhone, "217-555-3434");
  EXPECT_EQ(ds.homePhone, "217-555-1212");
  EXPECT_EQ(ds.expertMode, "Y");
  EXPECT_EQ(ds.protocol, "Z");
  EXPECT_EQ(ds.securityLevel, 110);
  EXPECT_EQ(ds.timesOn, 42);
  EXPECT_EQ(ds.screenLength, 23);
  EXPECT_EQ(ds.uploads, 5);
  EXPECT_EQ(ds.downloads, 120);
  EXPECT_EQ(ds.dailyDownloadBytes, 123456);
  EXPECT_EQ(ds.comment, "Likes slide shows");
  EXPECT_EQ(ds.timeUsedToday, 17);
  EXPECT_EQ(ds.userInfoLine10, -2);
  EXPECT_EQ(ds.usersSysLong228, 70000);
  EXPECT_EQ(ds.usersSysLong232, -5);
  EXPECT_EQ(ds.usersSysByte236, 200);
  EXPECT_EQ(ds.usersSysWord250, 0x2345);
  EXPECT_EQ(ds.messagesLeft, 7);
  EXPECT_EQ(ds.alias, "");
}

// The version word decides the record's length: 1499 the short record,
// 1500 the long one with the alias, read and written with its own length.
struct VersionCase {
  int16_t version;
  size_t length;
  const char* alias;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << "version " << c.version; }

class UsersSysVersion : public UsersSysTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UsersSysVersion, DecidesTheRecordLength) {
  const VersionCase& c = GetParam();
  // One more byte than the record, which must survive the write-back.
  UseUsersSys(SampleUsersSys(c.version).str() + "+");
  ReadQuietCall();
  EXPECT_EQ(ds.usersSysRecordLength, static_cast<int16_t>(c.length));
  EXPECT_EQ(ds.alias, c.alias);
  WriteUsersSys();
  const std::string written = ReadFile("node3/users.sys");
  ASSERT_EQ(written.size(), c.length + 1);
  EXPECT_EQ(written.back(), '+');
  EXPECT_EQ(written[39], '\x01');
}

INSTANTIATE_TEST_SUITE_P(Versions, UsersSysVersion,
                         ::testing::Values(VersionCase{1499, 258, ""},
                                           VersionCase{1500, 285, "JQP"},
                                           VersionCase{-1, 258, ""},
                                           VersionCase{32767, 285, "JQP"}),
                         [](const auto& p) {
                           return CaseName(p.index, std::to_string(p.param.version));
                         });

// After a call only the bytes of what the writer owns differ, in all three
// files; the USERS.SYS fields it always rewrites show in every case.
struct WriteBackCase {
  const char* name;
  int16_t version;
  std::function<void()> change;
  std::map<size_t, std::string> pcboard;
  std::map<size_t, std::string> userRecord;
  std::map<size_t, std::string> usersSys;
};

void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

class UsersSysWriteBack : public UsersSysTest,
                          public ::testing::WithParamInterface<WriteBackCase> {};

// What every write-back stores into USERS.SYS: the flag byte, the time of
// day now (14:05) and the expiry 951231 as day 35063; and into the users
// file the city and the expert mode that USERS.SYS gave. The 32-bit word at
// 250 (0x00012345, beyond the 16 bits the door holds) is left as the BBS
// wrote it while the door has not changed it.
const std::map<size_t, std::string> kAlwaysInUsersSys = {
    {39, "\x01"}, {134, "14:05 "}, {222, Le16(35063)}};
const std::map<size_t, std::string> kAlwaysInUserRecord = {
    {25, "SHELBYVILLE, IL         "}, {98, "Y"}};

TEST_P(UsersSysWriteBack, OnlyTheWrittenFieldsDiffer) {
  const WriteBackCase& c = GetParam();
  UseUsersSys(SampleUsersSys(c.version).str());
  ReadQuietCall();
  c.change();
  WriteUsersSys();

  std::map<size_t, std::string> usersSysChanges = kAlwaysInUsersSys;
  for (const auto& [offset, raw] : c.usersSys) usersSysChanges[offset] = raw;
  ExpectBytes(ReadFile("node3/users.sys"), usersSys, usersSysChanges, "USERS.SYS");
  ExpectBytes(ReadFile("node3/pcboard.sys"), pcboardSys, c.pcboard, "PCBOARD.SYS");
  std::map<size_t, std::string> users;
  for (const auto& [offset, raw] : kAlwaysInUserRecord) users[kCallerRecord + offset] = raw;
  for (const auto& [offset, raw] : c.userRecord) users[kCallerRecord + offset] = raw;
  ExpectBytes(ReadFile("main/users"), usersFile, users, "users file");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UsersSysWriteBack,
    ::testing::Values(
        WriteBackCase{"NothingChanged", 1499, [] {}, {}, {}, {}},
        // The long record's alias goes back blank-padded where it was NUL-padded.
        WriteBackCase{"LongRecordNothingChanged", 1500, [] {}, {}, {},
                      {{259, "JQP" + std::string(23, ' ')}}},
        WriteBackCase{"TimeAndSysopKeys", 1499,
                      [] {
                        ds.timeLeft = 41;
                        ds.minutesUsed = 31;
                        ds.timeAdjust = -5;  // the sysop gave 5 minutes
                        ds.securityLevel = 120;
                        ds.pageBell = 0;
                        ds.sysopNextFlag = "N";
                      },
                      {{4, " 0"}, {8, "N"}, {54, Le16(31)}, {109, Le16(41)}},
                      {{107, "\x78"}},
                      // minutes used earlier today: 17 - 5, no log-off
                      {{145, Le16(120)}, {220, Le16(12)}}},
        WriteBackCase{"CountsAndCarriedFields", 1499,
                      [] {
                        ds.uploads = 70000;
                        ds.downloads = 121;
                        ds.dailyDownloadBytes = -1;
                        ds.messagesLeft = -2;
                        ds.usersSysByte236 = 0;
                        ds.screenLength = 40;
                      },
                      {},
                      {{110, "\x28"}, {111, "\x70\x11"}, {113, Le16(121)}},
                      {{149, "\x28"},
                       {150, "\x70\x11"},
                       {152, Le16(121)},
                       {154, Le32(-1)},
                       {236, std::string(1, '\0')},
                       {254, Le32(-2)}}},
        // A changed 32-bit count goes back as its 16-bit value sign-extended.
        WriteBackCase{"ChangedWideWordsAreSignExtended", 1499,
                      [] {
                        ds.usersSysWord250 = -3;
                        ds.messagesLeft = 40;
                      },
                      {}, {}, {{250, Le32(-3)}, {254, Le32(40)}}},
        // The 26-character USERS.SYS city is cut to the users file's 24.
        WriteBackCase{"LongCityIsCutToTheUsersFile", 1499,
                      [] { ds.city = "WEST SPRINGFIELD-ON-SEA, IL"; }, {},
                      {{25, "WEST SPRINGFIELD-ON-SEA,"}}, {}},
        WriteBackCase{"NoExpiryDate", 1499, [] { ds.expirationDate = ""; }, {},
                      {{185, "      "}}, {{222, Le16(0)}}}),
    [](const ::testing::TestParamInfo<WriteBackCase>& param) { return param.param.name; });

// An alias switch of "0" means no alias: none is read, and the stored alias
// is not blanked on the way back.
TEST_F(UsersSysTest, AliasSwitchedOffKeepsTheStoredAlias) {
  UseUsersSys(SampleUsersSys(1500).Text(258, 1, "0").str());
  ReadQuietCall();
  EXPECT_EQ(ds.alias, "");
  WriteUsersSys();
  EXPECT_EQ(ReadFile("node3/users.sys").substr(258), usersSys.substr(258));
}

TEST_F(UsersSysTest, PcbdatNamesTheConfigurationText) {
  std::filesystem::remove(dir() / "node3/pcboard.dat");
  std::filesystem::create_directory(dir() / "config");
  WriteFile("config/pcb.dat", SamplePcboardDat(119, "MAIN\\USERS", "MAIN\\ELSEWHERE"));
  setenv("PCBDAT", "CONFIG\\PCB.DAT", 1);
  Read();
  EXPECT_EQ(ds.callerLogPath, "MAIN\\ELSEWHERE");
  EXPECT_EQ(ds.lastCallDate, "06-15-94");
}

// ---- day numbers ----

struct DayCase {
  const char* name;
  int year, month, day;
  uint16_t number;
};

TEST(DayNumber, CountsDaysFrom1900WithoutLeapDays) {
  const DayCase cases[] = {
      {"06-15-1994", 1994, 6, 15, 34499},
      {"12-31-1995", 1995, 12, 31, 35063},
      {"01-01-1900", 1900, 1, 1, 1},
      {"12-21-1994", 1994, 12, 21, 34688},
      {"month 13 adds nothing", 1994, 13, 1, 34334},
      {"month 0 adds nothing", 1994, 0, 1, 34334},
      // Past 2079 the number no longer fits 16 bits: the low 16 bits are kept.
      {"01-01-2080", 2080, 1, 1, static_cast<uint16_t>(65745 + 1 - 65536)},
  };
  for (const DayCase& c : cases)
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.number) << c.name;
}

TEST(DayNumber, OfAYymmddDate) {
  EXPECT_EQ(DayNumberOfYymmdd("951231"), 35063);
  EXPECT_EQ(DayNumberOfYymmdd("940615"), 34499);
  EXPECT_EQ(DayNumberOfYymmdd(""), 0);
  EXPECT_EQ(DayNumberOfYymmdd("000101"), 1);
  EXPECT_EQ(DayNumberOfYymmdd("95"), 34698);  // no month, no day
}

// ---- the log-off ----

std::string LogLine(std::string text) {
  text.resize(62, ' ');
  return text + "\r\n";
}

TEST_F(UsersSysTest, LogOffOfARemoteCaller) {
  ReadQuietCall();
  ds.minutesUsed = 24;
  ds.timeLeft = 36;
  ds.logOffRequested = 1;
  ds.localMode = 0;
  WriteUsersSys();

  EXPECT_EQ(ReadFile("node3/pcboard.sys"), "-1 0-1 0 " + std::string(119, ' '));
  EXPECT_EQ(ReadFile("main/CALLER3"),
            LogLine("      Logged off from (BBS Kivo)") + LogLine("      Minutes Used: 24") +
                LogLine("12-21-94 (14:05) (3) JOHN Q PUBLIC Off Normally") +
                LogLine(std::string(62, '*')));
  // Today (12-21-1994) is day 34688; 17 earlier minutes and this call's 24.
  std::map<size_t, std::string> changes = kAlwaysInUsersSys;
  changes[132] = Le16(34688);
  changes[220] = Le16(41);
  ExpectBytes(ReadFile("node3/users.sys"), usersSys, changes, "USERS.SYS");
}

TEST_F(UsersSysTest, LogOffOfALocalCallerWritesNoCallerLog) {
  ReadQuietCall();
  ds.logOffRequested = 1;
  ds.localMode = 1;
  WriteUsersSys();
  EXPECT_EQ(ReadFile("node3/pcboard.sys"), "-1 0-1 0 " + std::string(119, ' '));
  EXPECT_FALSE(std::filesystem::exists(dir() / "main/CALLER3"));
  EXPECT_EQ(ReadFile("node3/users.sys").substr(132, 2), Le16(34688));
}

TEST_F(UsersSysTest, SecurityLevelAboveAByteIsTrappedAndWritesNothing) {
  ReadQuietCall();
  ds.securityLevel = 256;
  const DoorFailure failure = FailureOf([] { WriteUsersSys(); });
  EXPECT_EQ(failure.errorNumber, 5);
  EXPECT_EQ(failure.location, 71);
  EXPECT_EQ(ReadFile("main/users"), usersFile);
  EXPECT_EQ(ReadFile("node3/pcboard.sys"), pcboardSys);
  EXPECT_EQ(ReadFile("node3/users.sys"), usersSys);
}

// ---- damaged files ----

// Without a whole PCBOARD.SYS beside it the call cannot go on: a message,
// a wait, and the end, with nothing reported as an error or written back.
enum class Problem { Missing, Short, Directory };

TEST_F(UsersSysTest, UnreadablePcboardSysEndsAfterAMessage) {
  const Problem problems[] = {Problem::Missing, Problem::Short, Problem::Directory};
  for (const Problem problem : problems) {
    ResetDoorState();
    ConsoleReset();
    std::filesystem::remove_all(dir() / "node3/pcboard.sys");
    if (problem == Problem::Short) WriteFile("node3/pcboard.sys", pcboardSys.substr(0, 127));
    if (problem == Problem::Directory)
      std::filesystem::create_directory(dir() / "node3/pcboard.sys");
    const int64_t before = clock().ElapsedMs();
    const int beeps = LocalBeepCount();

    EXPECT_EQ(ExpectEnd([this] { Read(); }), 0);

    EXPECT_EQ(ds.dropFileType, DropFileType::UsersSys);
    EXPECT_EQ(ScreenText(1, 1, 25), "Error reading PCBOARD.SYS");
    EXPECT_EQ(LocalBeepCount(), beeps + 1);
    EXPECT_EQ(clock().ElapsedMs() - before, 4000);
  }
  EXPECT_FALSE(std::filesystem::exists(dir() / "JMBLIN.ERR"));
  EXPECT_EQ(ReadFile("node3/users.sys"), usersSys);
}

TEST_F(UsersSysTest, ALocalKeyEndsTheWaitForTheMessage) {
  std::filesystem::remove(dir() / "node3/pcboard.sys");
  keys().Push("x");
  EXPECT_EQ(ExpectEnd([this] { Read(); }), 0);
  EXPECT_LT(clock().ElapsedMs(), 4000);
}

TEST_F(UsersSysTest, BlankConnectSpeedEndsSilently) {
  WriteFile("node3/pcboard.sys", With(pcboardSys, 18, "     "));
  const int beeps = LocalBeepCount();
  EXPECT_EQ(ExpectEnd([this] { Read(); }), 0);
  EXPECT_EQ(LocalBeepCount(), beeps);
  EXPECT_EQ(ds.usersFilePath, "");
  EXPECT_FALSE(std::filesystem::exists(dir() / "JMBLIN.ERR"));
}

struct DamageCase {
  const char* name;
  const char* file;
  std::string content;  // empty: the file is removed
  int16_t errorNumber;
  int16_t location;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class UsersSysDamage : public UsersSysTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(UsersSysDamage, IsATrappedFailure) {
  const DamageCase& c = GetParam();
  if (c.content.empty())
    std::filesystem::remove(dir() / c.file);
  else
    WriteFile(c.file, c.content);
  const DoorFailure failure = FailureOf([this] { Read(); });
  EXPECT_EQ(failure.errorNumber, c.errorNumber);
  EXPECT_EQ(failure.location, c.location);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UsersSysDamage,
    ::testing::Values(
        DamageCase{"PcboardDatMissing", "node3/pcboard.dat", "", 53, 60},
        DamageCase{"PcboardDatOf118Lines", "node3/pcboard.dat", SamplePcboardDat(118), 62, 60},
        DamageCase{"UsersFileMissing", "main/users", "", 53, 100},
        DamageCase{"UsersFileEndsInsideTheRecord", "main/users", SampleUsersFile().substr(0, 401),
                   62, 100},
        DamageCase{"UsersSysMissing", "node3/users.sys", "", 53, 110},
        DamageCase{"UsersSysOneByteShort", "node3/users.sys",
                   SampleUsersSys(1499).str().substr(0, 257), 62, 110},
        // A long version with a short record: the long record is not there.
        DamageCase{"LongVersionShortRecord", "node3/users.sys",
                   SampleUsersSys(1500).str().substr(0, 284), 62, 112}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

TEST_F(UsersSysTest, ReaderAndWriterAreTheRegistryRow) {
  const DropFormat* row = DropFormatForPath("C:\\PCB\\NODE3\\USERS.SYS");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->type, DropFileType::UsersSys);
  EXPECT_EQ(row->read, &ReadUsersSys);
  EXPECT_EQ(row->write, &WriteUsersSys);
}

}  // namespace
}  // namespace door::test
