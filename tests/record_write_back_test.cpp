// The BBS's files changed during the call: the users file packed or cut
// short, the sysop editing the caller's record, the BBS changing PCBOARD.SYS
// or USERS.SYS. The write-back changes only the door's own fields of the
// caller's own record, and leaves a record that is not the caller's alone.
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "support/pcboard_fixture.h"
#include "putsys/drop_writers.h"
#include "support/error_numbers.h"

namespace door::test {
namespace {

constexpr size_t kCallerRecord = 400;  // where record 2 starts in the users file

std::string Le16(int32_t value) { return RecordBytes::Le(value, 2); }

// Another caller's record, with a name of its own.
std::string OtherCaller(uint8_t seed, const char* name) {
  return SampleUserRecord(seed).Text(0, 25, name).Text(25, 24, "ELSEWHERE").str();
}

class RecordWriteBackTest : public PcboardNodeTest {
 protected:
  void ReadType1() {
    ds.dropFilePath = kPcboardSysPath;
    ReadPcboardSys();
  }
  void ReadType2() {
    WriteFile("node3/users.sys", SampleUsersSys(1499).str());
    ds.dropFilePath = kUsersSysPath;
    ReadUsersSys();
  }
  // The door's own changes during the call, none of them a log-off.
  static void CallChangesThings() {
    ds.timeLeft = 41;
    ds.minutesUsed = 31;
    ds.securityLevel = 120;
    ds.timesOn = 43;
  }
  // Puts a users file in place as the BBS's pack does: a new file renamed
  // over the old one.
  void PackUsersFile(const std::string& bytes) {
    WriteFile("main/users.new", bytes);
    std::filesystem::rename(dir() / "main/users.new", dir() / "main/users");
  }
  std::string ErrorFile() {
    return std::filesystem::exists(dir() / "JMBLIN.ERR") ? ReadFile("JMBLIN.ERR") : "";
  }
};

struct PackCase {
  const char* name;
  bool type2;
  std::string packed;      // the users file after the pack
  const char* reported;    // the end of the error line
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class UsersFilePacked : public RecordWriteBackTest,
                        public ::testing::WithParamInterface<PackCase> {};

// The caller's record is not at its number any more: the file as the pack
// left it stays byte for byte, and the sysop learns which record was left
// alone. The rest of the write-back goes on.
TEST_P(UsersFilePacked, ChangesNoOtherCallersRecord) {
  const PackCase& c = GetParam();
  if (c.type2) {
    ReadType2();
  } else {
    ReadType1();
  }
  CallChangesThings();
  PackUsersFile(c.packed);

  if (c.type2) {
    WriteUsersSys();
  } else {
    WritePcboardSys();
  }

  EXPECT_EQ(ReadFile("main/users"), c.packed);
  const std::string error = ErrorFile();
  EXPECT_NE(error.find("Jambline: ERROR #  63  in Line"), std::string::npos) << error;
  EXPECT_NE(error.find(": users file MAIN\\USERS record 2 " + std::string(c.reported) +
                       "; not written\r\n"),
            std::string::npos)
      << error;
  // PCBOARD.SYS still gets the call's time.
  const std::string pcboard = ReadFile("node3/pcboard.sys");
  EXPECT_EQ(pcboard.substr(109, 2), Le16(41));
}

INSTANTIATE_TEST_SUITE_P(
    Packs, UsersFilePacked,
    ::testing::Values(
        // The first caller deleted: the caller moved up to record 1, the
        // third caller down to record 2.
        PackCase{"CallerMovedUp", false,
                 SampleUserRecord().str() + OtherCaller(77, "MARY ROE"),
                 "is not the caller's any more"},
        PackCase{"CallerMovedUpUsersSys", true,
                 SampleUserRecord().str() + OtherCaller(77, "MARY ROE"),
                 "is not the caller's any more"},
        // Two callers deleted: there is no record 2 now, and the file is not
        // made longer to hold one.
        PackCase{"FileEndsBeforeTheRecord", false, OtherCaller(5, "RICHARD ROE"),
                 "is past the end of the file"},
        PackCase{"FileEndsInsideTheRecord", false,
                 OtherCaller(5, "RICHARD ROE") + SampleUserRecord().str().substr(0, 399),
                 "is past the end of the file"}),
    [](const auto& p) { return std::string(p.param.name); });

// The sysop edits the caller's record while the call goes on (minutes used
// earlier today, and a byte no field of the door's covers): the edit stays,
// and the door's fields go in beside it.
TEST_F(RecordWriteBackTest, SysopsEditOfAnotherFieldSurvives) {
  ReadType1();
  CallChangesThings();
  const std::string edited = With(With(usersFile, kCallerRecord + 183, Le16(95)),
                                  kCallerRecord + 160, "EDITED");
  WriteFile("main/users", edited);

  WritePcboardSys();

  ExpectBytes(ReadFile("main/users"), edited,
              {{kCallerRecord + 107, "\x78"}, {kCallerRecord + 108, Le16(43)}}, "users file");
  EXPECT_EQ(ErrorFile(), "");
}

// The sysop raises the caller's security level and writes a comment while
// the call goes on, fields the door writes back but this call did not change:
// both edits stay. Times on, which the call did change, is the door's, also
// where the sysop changed it as well.
TEST_F(RecordWriteBackTest, SysopsEditOfAFieldTheCallLeftAloneSurvives) {
  ReadType1();
  ds.timeLeft = 41;
  ds.timesOn = 43;
  const std::string edited =
      With(With(With(usersFile, kCallerRecord + 107, "\xc8"), kCallerRecord + 123,
                "Validated by the sysop        "),
           kCallerRecord + 108, Le16(77));
  WriteFile("main/users", edited);

  WritePcboardSys();

  ExpectBytes(ReadFile("main/users"), edited, {{kCallerRecord + 108, Le16(43)}}, "users file");
  EXPECT_EQ(ErrorFile(), "");
}

// The sysop's tool holds the record's lock while it edits: the door waits for
// it, and takes the record as the tool left it, not as it read it at start-up.
TEST_F(RecordWriteBackTest, EditUnderTheRecordLockIsWaitedForAndKept) {
  ReadType1();
  CallChangesThings();
  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  const std::string path = (dir() / "main/users").string();
  const pid_t tool = fork();
  if (tool == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kCallerRecord;
    lock.l_len = 400;
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
    if (write(locked[1], "L", 1) != 1) _exit(1);
    usleep(200 * 1000);
    if (pwrite(fd, "EDITED", 6, kCallerRecord + 160) != 6) _exit(1);
    _exit(0);  // the lock goes with the process
  }
  close(locked[1]);
  char mark = 0;
  ASSERT_EQ(read(locked[0], &mark, 1), 1);
  close(locked[0]);

  WritePcboardSys();

  int status = 0;
  ASSERT_EQ(waitpid(tool, &status, 0), tool);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectBytes(ReadFile("main/users"), usersFile,
              {{kCallerRecord + 107, "\x78"},
               {kCallerRecord + 108, Le16(43)},
               {kCallerRecord + 160, "EDITED"}},
              "users file");
}

// PCBOARD.SYS and USERS.SYS changed by the BBS during the call: fields the
// door does not write keep the BBS's new values.
TEST_F(RecordWriteBackTest, BbsChangesToTheDropFilesSurvive) {
  ReadType2();
  CallChangesThings();
  // PCBOARD.SYS: the port speed and the conference; USERS.SYS: times on and
  // the comment, neither of which the door writes there.
  const std::string pcboardNow =
      With(With(ReadFile("node3/pcboard.sys"), 13, "57600"), 65, "7");
  WriteFile("node3/pcboard.sys", pcboardNow);
  const std::string usersSysAtStart = ReadFile("node3/users.sys");
  const std::string usersSysNow =
      With(With(usersSysAtStart, 147, Le16(99)), 158, "Sysop was here");
  WriteFile("node3/users.sys", usersSysNow);

  WriteUsersSys();

  const std::string pcboard = ReadFile("node3/pcboard.sys");
  EXPECT_EQ(pcboard.substr(13, 5), "57600");
  EXPECT_EQ(pcboard.substr(65, 1), "7");
  EXPECT_EQ(pcboard.substr(109, 2), Le16(41));
  const std::string usersSys = ReadFile("node3/users.sys");
  EXPECT_EQ(usersSys.substr(147, 2), Le16(99));
  EXPECT_EQ(usersSys.substr(158, 14), "Sysop was here");
  EXPECT_EQ(usersSys.substr(145, 2), Le16(120));  // the door's security level
}

}  // namespace
}  // namespace door::test
