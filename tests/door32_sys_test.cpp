// DOOR32.SYS: read for each comm type, short and damaged files, chosen by
// name, and never written back.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "dropfile/drop_registry.h"
#include "jmblin/door_exit.h"
#include "jmblin/door_init.h"
#include "support/loopback_socket.h"
#include "support/sample_door_sys.h"
#include "serial/serial.h"
#include "support/command_tail.h"
#include "support/door_test.h"

namespace door::test {
namespace {

// Writes DOOR32.SYS files into the test directory, runs either the reader alone or the whole
// start-up and shutdown on them, and checks the fields of ds, the exit codes, the files and the
// link. The lines that vary are kept here as text, so a test can override one by name, even with
// something that is no number, and Door32Lines puts them in file order. Tests of the reader go
// through Read; tests of a whole call write kivo.cfg and set the command tail before DoorInit, and
// most then end with DoorExit.
struct Door32 {
  std::string commType = "2";
  std::string handle = "7";
  std::string baud = "115200";
  std::string minutes = "45";
  std::string emulation = "1";
};

// A line's position alone says what it means, so the order of these eleven must not change. The
// fixed values are the ones EveryLineReachesItsField looks for.
std::vector<std::string> Door32Lines(const Door32& d = {}) {
  return {d.commType, d.handle,  d.baud, "Harbour BBS 1.12", "311", "Dana Whitfield",
          "dana",     "100",     d.minutes, d.emulation,      "3"};
}

// LF-only, as boards on Linux write it.
std::string JoinLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class Door32SysTest : public DoorTest {
 protected:
  void TearDown() override {
    // A tail set by one test, such as "/S12", must not reach the next.
    SetCommandTail("");
    DoorTest::TearDown();
  }
  void Read(const std::vector<std::string>& lines) {
    WriteFile("door32.sys", JoinLf(lines));
    // The path is in upper case and the file on disk in lower case, so the read succeeds only if
    // the lookup disregards case.
    ds.dropFilePath = "DOOR32.SYS";
    ReadDropFileAs(DropFileType::Door32Sys);
  }
  // The first line leads start-up to the drop file. The second ends up in ds.bbsName, which the
  // software name in the drop file does not replace.
  void WriteConfig() { WriteFile("kivo.cfg", JoinCrLf({"door32.sys", "Kivo BBS", "Sam", "Sysop"})); }
};

TEST_F(Door32SysTest, EveryLineReachesItsField) {
  Read(Door32Lines());
  EXPECT_EQ(ds.dropFileType, DropFileType::Door32Sys);
  EXPECT_EQ(ds.door32CommType, 2);
  // The single speed line fills both speed fields.
  EXPECT_EQ(ds.connectSpeed, "115200");
  EXPECT_EQ(ds.lockedSpeed, "115200");
  EXPECT_EQ(ds.door32Software, "Harbour BBS 1.12");
  EXPECT_EQ(ds.userRecord, 311);
  EXPECT_EQ(ds.userName, "Dana Whitfield");
  EXPECT_EQ(ds.alias, "dana");
  EXPECT_EQ(ds.securityLevel, 100);
  EXPECT_EQ(ds.timeLeftAtStart, 45);
  EXPECT_EQ(ds.door32Emulation, 1);
  EXPECT_EQ(ds.ansiDetected, -1);
  EXPECT_EQ(ds.colorMode, -1);
  EXPECT_EQ(ds.nodeNumber, 3);
  // What the format does not carry takes the local defaults of start-up.
  EXPECT_EQ(ds.timesOn, 1);
  EXPECT_EQ(ds.screenDisplay, -1);
  EXPECT_EQ(ds.loginTime, "14:05");
  // 14:05 is minute 845 of the day. Time and date come from the test's clock, not from the file.
  EXPECT_EQ(ds.loginMinute, 14 * 60 + 5);
  EXPECT_EQ(ds.lastCallDate, "122194");
}

// The handle line has two meanings: comm type 1 takes it as a port number, type 2 as a socket
// descriptor. The other types leave comPort and socketCall at 0, and socketHandle is -1 wherever
// no socket is used.
struct CommCase {
  const char* name;
  Door32 file;
  int16_t localMode;
  int16_t comPort;
  int16_t socketCall;
  int32_t socketHandle;
  const char* speed;
};

class CommTypes : public Door32SysTest, public ::testing::WithParamInterface<CommCase> {};

TEST_P(CommTypes, ChooseTheLink) {
  const CommCase& c = GetParam();
  Read(Door32Lines(c.file));
  EXPECT_EQ(ds.localMode, c.localMode);
  EXPECT_EQ(ds.comPort, c.comPort);
  EXPECT_EQ(ds.socketCall, c.socketCall);
  EXPECT_EQ(ds.socketHandle, c.socketHandle);
  EXPECT_EQ(ds.connectSpeed, c.speed);
}

// Port 70000 must give 0: cut to 16 bits it would become 4464 and name a different port.
INSTANTIATE_TEST_SUITE_P(
    Door32, CommTypes,
    ::testing::Values(
        CommCase{"LocalIgnoresTheHandle", {.commType = "0", .handle = "7"}, 1, 0, 0, -1, "LOCAL"},
        CommCase{"SerialOpensThePortOfTheHandle", {.commType = "1", .handle = "2", .baud = "38400"},
                 0, 2, 0, -1, "38400"},
        CommCase{"SerialPortOutOfRangeOpensNothing", {.commType = "1", .handle = "70000"},
                 0, 0, 0, -1, "115200"},
        CommCase{"TelnetUsesTheHandleAsSocket", {.commType = "2", .handle = "9"}, 0, 0, 1, 9,
                 "115200"},
        // Damaged lines: an unknown comm type is a local call; a speed that
        // is no number never turns a remote call local.
        CommCase{"UnknownCommTypeIsLocal", {.commType = "X"}, 1, 0, 0, -1, "LOCAL"},
        CommCase{"CommTypeFiveIsLocal", {.commType = "5"}, 1, 0, 0, -1, "LOCAL"},
        CommCase{"SpeedLocalOnATelnetCall", {.commType = "2", .baud = "LOCAL"}, 0, 0, 1, 7, "0"},
        CommCase{"NegativeSocketIsKept", {.commType = "2", .handle = "-5"}, 0, 0, 1, -5, "115200"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Door32SysTest, EmulationDecidesAnsiAndColour) {
  for (const auto& [text, ansi] : std::vector<std::pair<std::string, int16_t>>{
           {"0", 0}, {"1", -1}, {"2", -1}, {"3", -1}, {"4", 0}, {"", 0}}) {
    // Without the reset a value from the previous pass could satisfy the check: after "3" the
    // fields hold -1, and a reader that ignored "4" would go unnoticed if they were expected to
    // stay.
    ResetDoorState();
    Read(Door32Lines({.emulation = text}));
    EXPECT_EQ(ds.ansiDetected, ansi) << text;
    EXPECT_EQ(ds.colorMode, ansi) << text;
  }
}

TEST_F(Door32SysTest, ShortFileReadsTheMissingLinesEmpty) {
  Read({"2", "7"});
  EXPECT_EQ(ds.socketCall, 1);
  EXPECT_EQ(ds.socketHandle, 7);
  EXPECT_EQ(ds.userName, "");
  EXPECT_EQ(ds.timeLeftAtStart, 0);
  EXPECT_EQ(ds.nodeNumber, 0);
  EXPECT_EQ(ds.connectSpeed, "0");
}

TEST_F(Door32SysTest, EmptyFileIsALocalCall) {
  // With no lines at all the comm type is empty and is treated like an unknown one.
  Read({});
  EXPECT_EQ(ds.localMode, 1);
  EXPECT_EQ(ds.connectSpeed, "LOCAL");
}

TEST_F(Door32SysTest, NumberTooBigForItsFieldEndsInOverflowAtTheReader) {
  // 99999 is past the 32767 of a 16-bit number, and 9999999999 past the 2147483647 of a 32-bit
  // one. Both must fail instead of wrapping round.
  for (const Door32& d : {Door32{.minutes = "99999"}, Door32{.handle = "9999999999"}}) {
    ResetDoorState();
    const DoorFailure f = FailureOf([&] { Read(Door32Lines(d)); });
    EXPECT_EQ(f.errorNumber, 6);
    EXPECT_EQ(f.location, 33);
  }
}

TEST_F(Door32SysTest, MissingFileIsError53AtTheReader) {
  ds.dropFilePath = "DOOR32.SYS";
  EXPECT_EQ(ExpectEnd([] { ReadDropFileAs(DropFileType::Door32Sys); }), 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the date and time open.
  EXPECT_EQ(ReadFile("JMBLIN.ERR").rfind("Jambline: ERROR #  53  in Line 33  ON ", 0), 0u);
}

TEST_F(Door32SysTest, ChosenByTheEndOfThePath) {
  EXPECT_EQ(DropFileTypeForPath("/SRV/BBS/NODE1/DOOR32.SYS"), DropFileType::Door32Sys);
  EXPECT_EQ(DropFileTypeForPath("DOOR32.SYS"), DropFileType::Door32Sys);
  EXPECT_EQ(DropFileTypeForPath("/SRV/BBS/NODE1/DOOR.SYS"), DropFileType::DoorSys);
  // One letter short of the full name is no match.
  EXPECT_EQ(DropFileTypeForPath("OOR32.SYS"), DropFileType::None);
  const DropFormat* row = DropFormatFor(DropFileType::Door32Sys);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->writtenBack);
  // The enum value has to stay behind TribbsSys; moved ahead of it, this fails.
  EXPECT_GT(static_cast<int>(row->type), static_cast<int>(DropFileType::TribbsSys));
}

// The whole start-up and shutdown of a DOOR32.SYS call: the file is read,
// and at the end neither it nor anything beside it is written.
TEST_F(Door32SysTest, StartUpReadsItAndTheShutdownNeverWritesIt) {
  UseTestLink();
  const std::string text = JoinLf(Door32Lines({.commType = "1", .handle = "1"}));
  WriteFile("door32.sys", text);
  WriteConfig();
  const auto path = dir() / "door32.sys";
  struct stat before {};
  stat(path.c_str(), &before);
  SetCommandTail("kivo.cfg");

  // The -1 says that DoorInit returned and the door goes on; a door that ended would give its exit
  // code.
  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);
  EXPECT_EQ(ds.dropFileType, DropFileType::Door32Sys);
  EXPECT_EQ(ds.localMode, 0);
  EXPECT_EQ(ds.firstName, "Dana");
  EXPECT_EQ(ds.bbsName, "Kivo BBS");
  // Differs from the 45 minutes in the file, so a write-back would have something to change.
  ds.timeLeft = 12;
  EXPECT_EQ(ExpectEnd([] { DoorExit("Y"); }), 0);

  EXPECT_EQ(ReadFile("door32.sys"), text);
  struct stat after {};
  stat(path.c_str(), &after);
  // Equal text alone would not reveal a rewrite with the same content. A file replaced under the
  // same name shows in the inode, one written in place in the modification time.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir()))
    files.push_back(entry.path().filename().string());
  // The directory iterator promises no order.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"door32.sys", "kivo.cfg"}));
}

// Comm type 2 on a real socket: start-up opens the link on that descriptor,
// and the shutdown leaves the socket open for the BBS.
TEST_F(Door32SysTest, TelnetCallOpensTheSocketAndLeavesItOpen) {
  LoopbackConnection tcp;
  WriteFile("door32.sys", JoinLf(Door32Lines({.handle = std::to_string(tcp.door)})));
  WriteConfig();
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);
  EXPECT_EQ(ds.localMode, 0);
  EXPECT_TRUE(SerialIsOpen());
  EXPECT_EQ(SerialInputFd(), tcp.door);
  EXPECT_EQ(ExpectEnd([] { DoorExit("Y"); }), 0);

  EXPECT_NE(tcp.ClientReceives().find("Thank you for using "), std::string::npos);
  // F_GETFD fails with -1 on a closed descriptor, which makes it a test for being open.
  EXPECT_NE(fcntl(tcp.door, F_GETFD), -1) << "the BBS's socket was closed";
  tcp.ClientSends("still there");
  char buf[32] = {};
  pollfd p{tcp.door, POLLIN, 0};
  // The wait is limited to a second, so a dead connection fails the test instead of blocking the
  // read. The 11 below is the length of "still there".
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(read(tcp.door, buf, sizeof buf), 11);
}

// A log-off hangs up: the caller reads the last lines, then the connection
// ends, and the descriptor nobody can use any more is closed.
TEST_F(Door32SysTest, LogOffOnATelnetCallShutsTheSocketDown) {
  LoopbackConnection tcp;
  WriteFile("door32.sys", JoinLf(Door32Lines({.handle = std::to_string(tcp.door)})));
  WriteConfig();
  SetCommandTail("kivo.cfg");

  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);
  EXPECT_EQ(ExpectEnd([] { DoorExit("G"); }), 62);

  const std::string got = tcp.ClientReceives();
  EXPECT_NE(got.find("Thanks for calling, Dana!"), std::string::npos) << got;
  EXPECT_EQ(got.find("ATH1"), std::string::npos) << "a socket has no modem to send it to";
  EXPECT_TRUE(tcp.ClientSeesEnd());
  EXPECT_EQ(fcntl(tcp.door, F_GETFD), -1);
  // The descriptor is closed and its number may be given out again, so the helper has to forget
  // it.
  tcp.door = -1;
}

// A socket named on the command line wins over the drop file's link and
// over /FD; LOCAL still makes the run local.
TEST_F(Door32SysTest, SocketOnTheCommandLine) {
  UseTestLink();
  // Comm type 0 alone would make this a local call, so socketCall 1 and localMode 0 below can come
  // only from /S12.
  WriteFile("door32.sys", JoinLf(Door32Lines({.commType = "0"})));
  WriteConfig();
  SetCommandTail("kivo.cfg /FD /S12");
  EXPECT_EQ(ExpectEnd([] { DoorInit(); }), -1);
  EXPECT_EQ(ds.socketCall, 1);
  EXPECT_EQ(ds.socketHandle, 12);
  EXPECT_EQ(ds.useFossil, 0);
  EXPECT_EQ(ds.localMode, 0);
}

}  // namespace
}  // namespace door::test
