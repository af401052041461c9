// Many nodes of one PCBOARD.SYS board end their calls with a log-off at the
// same moment, each a process of its own: every caller's users-file record
// is rewritten in place and every node appends its caller-log entry to the
// one log they share. (The slide-show door never logs a caller off, so the
// real binary never reaches this shutdown; it is the framework's, for the
// doors that do.)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "jmblin/door_exit.h"
#include "support/pcboard_fixture.h"

namespace door::test {
namespace {

constexpr int kNodes = 32;
constexpr size_t kUserRecord = 400;
constexpr size_t kLogRecord = 64;

std::string CallerName(int node) { return "CALLER " + std::to_string(100 + node).substr(1); }

std::string NodeDir(int node) { return "node" + std::to_string(100 + node).substr(1); }

// Node n's caller is users-file record n; the byte at 111 (the node number)
// is 0 on every node, so all of them log to the base log itself.
std::string NodePcboardSys(int node) {
  return SamplePcboardSys().I16(23, node).Byte(111, 0).Text(84, 25, CallerName(node)).str();
}

std::string LogRecord(std::string text) {
  text.resize(kLogRecord - 2, ' ');
  return text + "\r\n";
}

std::string CallerLogEntry(int node) {
  return LogRecord("      Logged off from (BBS Kivo)") +
         LogRecord("      Minutes Used: " + std::to_string(node)) +
         LogRecord("12-21-94 (14:05) (0) " + CallerName(node) + " Off Normally") +
         LogRecord(std::string(kLogRecord - 2, '*'));
}

// The users file: a record for each node's caller and one more for a caller
// who is not on.
std::string BoardUsersFile() {
  std::string users;
  for (int record = 1; record <= kNodes + 1; ++record)
    users += SampleUserRecord(static_cast<uint8_t>(record)).str();
  return users;
}

class ManyNodesLogOff : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    std::filesystem::create_directory(dir() / "main");
    WriteFile("main/users", BoardUsersFile());
    for (int node = 1; node <= kNodes; ++node) {
      std::filesystem::create_directory(dir() / NodeDir(node));
      WriteFile(NodeDir(node) + "/pcboard.sys", NodePcboardSys(node));
      WriteFile(NodeDir(node) + "/pcboard.dat", SamplePcboardDat());
    }
    unsetenv("PCBDAT");
    ds.doorName = "BBS Kivo";
  }

  // Node n in a process of its own: waits for the start, reads its
  // PCBOARD.SYS, and ends its call with the log-off choice (exit code 62).
  static pid_t StartNode(int node, const int (&start)[2]) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    int code = 1;
    try {
      // The start is the end of the pipe, when the test closes its end.
      close(start[1]);
      char byte = 0;
      if (read(start[0], &byte, 1) != 0) _exit(2);
      ds.dropFilePath = NodeDir(node) + "\\PCBOARD.SYS";
      ReadPcboardSys();
      ds.localMode = 1;  // no modem to hang up
      ds.timeLeft = 30;
      ds.minutesUsed = static_cast<int16_t>(node);
      ds.securityLevel = 100 + node;
      DoorExit("G");
    } catch (const DoorEnd& end) {
      code = end.exitCode == 62 ? 0 : 3;
    } catch (...) {
    }
    _exit(code);
  }
};

TEST_F(ManyNodesLogOff, EveryCallerLogEntryWholeAndOnceAndEveryRecordItsNodes) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> nodes;
  for (int node = 1; node <= kNodes; ++node) nodes.push_back(StartNode(node, go));
  close(go[0]);
  close(go[1]);
  for (const pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  // Every entry whole, its four records together, each node's once.
  const std::string log = ReadFile("main/CALLER");
  ASSERT_EQ(log.size(), kNodes * 4 * kLogRecord);
  std::map<int, int> entries;
  for (size_t at = 0; at < log.size(); at += 4 * kLogRecord) {
    const std::string entry = log.substr(at, 4 * kLogRecord);
    int found = 0;
    for (int node = 1; node <= kNodes && found == 0; ++node)
      if (entry == CallerLogEntry(node)) found = node;
    EXPECT_NE(found, 0) << "torn or mixed entry at byte " << at << ":\n" << entry;
    ++entries[found];
  }
  for (int node = 1; node <= kNodes; ++node) EXPECT_EQ(entries[node], 1) << "node " << node;

  // Each caller's record holds its own node's level; the caller who was not
  // on is as the board wrote him; each node's PCBOARD.SYS has no caller.
  const std::string users = ReadFile("main/users");
  ASSERT_EQ(users.size(), (kNodes + 1) * kUserRecord);
  for (int node = 1; node <= kNodes; ++node) {
    const std::string expected =
        SampleUserRecord(static_cast<uint8_t>(node)).Byte(107, static_cast<uint8_t>(100 + node)).str();
    EXPECT_EQ(users.substr((node - 1) * kUserRecord, kUserRecord), expected) << "record " << node;
    const std::string pcboardSys = ReadFile(NodeDir(node) + "/pcboard.sys");
    EXPECT_EQ(pcboardSys.substr(9), std::string(119, ' ')) << "node " << node;
  }
  EXPECT_EQ(users.substr(kNodes * kUserRecord), SampleUserRecord(kNodes + 1).str());
}

}  // namespace
}  // namespace door::test
