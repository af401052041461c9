// Fixed-length record files shared by the nodes of a BBS: a record read and
// rewritten in place under a lock on its own bytes, records appended to a
// log under one lock, and nodes doing both at the same time.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "support/door_test.h"
#include "support/failure.h"
#include "support/record_file.h"

namespace door::test {
namespace {

constexpr size_t kLength = 400;

// A record of one repeated character, with its number in front.
std::string Record(char fill, int number) {
  std::string r(kLength, fill);
  const std::string n = std::to_string(number);
  r.replace(0, n.size(), n);
  return r;
}

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string ReadRecord(const std::string& name, int32_t number) {
  std::array<uint8_t, kLength> buffer{};
  ReadRecordOrFail(name, number, buffer);
  return std::string(buffer.begin(), buffer.end());
}

void WriteRecord(const std::string& name, int32_t number, const std::string& record) {
  WriteRecordLocked(name, number, Bytes(record));
}

// Runs body in a child process, whose exit code is body's result (100 for
// a trapped failure, 101 for anything else thrown).
pid_t InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  int code = 0;
  try {
    code = body();
  } catch (const DoorFailure&) {
    code = 100;
  } catch (...) {
    code = 101;
  }
  _exit(code);
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class RecordFileTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    original = Record('a', 1) + Record('b', 2) + Record('c', 3) + Record('d', 4);
    WriteFile("users", original);
  }
  std::string original;
};

TEST_F(RecordFileTest, ReadsTheNumberedRecord) {
  EXPECT_EQ(ReadRecord("users", 1), Record('a', 1));
  EXPECT_EQ(ReadRecord("USERS", 4), Record('d', 4));
}

TEST_F(RecordFileTest, RefusesWhatHoldsNoSuchRecord) {
  ::mkfifo((dir() / "fifo").c_str(), 0600);
  std::filesystem::create_directory(dir() / "folder");
  WriteFile("short", original.substr(0, 4 * kLength - 1));
  const struct {
    const char* what;
    const char* file;
    int32_t number;
    int16_t errorNumber;
  } cases[] = {
      {"past the last record", "users", 5, 62},
      {"the last record cut short", "short", 4, 62},
      {"record 0", "users", 0, 63},
      {"a negative record", "users", -1, 63},
      {"a missing file", "none", 1, 53},
      {"a missing directory", "nodir/users", 1, 76},
      {"a directory", "folder", 1, 75},
      {"a FIFO (never opened, so never waited on)", "fifo", 1, 75},
  };
  for (const auto& c : cases) {
    std::array<uint8_t, kLength> buffer{};
    buffer.fill('z');
    const DoorFailure failure = FailureOf([&] { ReadRecordOrFail(c.file, c.number, buffer); });
    EXPECT_EQ(failure.errorNumber, c.errorNumber) << "read, " << c.what;
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(kLength, 'z')) << c.what;
    if (c.errorNumber == 62) continue;  // writing past the end is allowed
    const DoorFailure writeFailure =
        FailureOf([&] { WriteRecord(c.file, c.number, Record('x', 0)); });
    EXPECT_EQ(writeFailure.errorNumber, c.errorNumber) << "write, " << c.what;
  }
  // A users file that vanished is not made anew holding one record.
  EXPECT_FALSE(std::filesystem::exists(dir() / "none"));
}

TEST_F(RecordFileTest, RewritesOneRecordInPlace) {
  struct stat before{};
  ASSERT_EQ(::stat((dir() / "users").c_str(), &before), 0);
  WriteRecord("users", 3, Record('X', 3));
  EXPECT_EQ(ReadFile("users"), Record('a', 1) + Record('b', 2) + Record('X', 3) + Record('d', 4));
  struct stat after{};
  ASSERT_EQ(::stat((dir() / "users").c_str(), &after), 0);
  // The same file, not a copy renamed over it: another node holding it open
  // sees the change.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// Two nodes updating two callers of one users file at the same moment:
// each record ends as its own node last wrote it, and every read-back in
// between shows the node's own last write.
TEST_F(RecordFileTest, TwoNodesUpdateTwoRecordsAtOnce) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  constexpr int kRounds = 300;
  auto node = [&](int32_t number, char fill) {
    return InChild([&, number, fill] {
      char start = 0;
      close(go[1]);
      if (read(go[0], &start, 1) != 0) return 2;  // released when the pipe closes
      for (int i = 1; i <= kRounds; ++i) {
        const std::string mine = Record(static_cast<char>(fill + i % 20), i);
        WriteRecord("users", number, mine);
        if (ReadRecord("users", number) != mine) return 3;
      }
      return 0;
    });
  };
  const pid_t first = node(2, 'A');
  const pid_t second = node(3, 'a');
  close(go[0]);
  close(go[1]);  // both start now

  EXPECT_EQ(ExitCodeOf(first), 0) << "3: a read-back did not show the node's own write";
  EXPECT_EQ(ExitCodeOf(second), 0) << "3: a read-back did not show the node's own write";
  const char lastUpper = static_cast<char>('A' + kRounds % 20);
  const char lastLower = static_cast<char>('a' + kRounds % 20);
  EXPECT_EQ(ReadFile("users"), Record('a', 1) + Record(lastUpper, kRounds) +
                                   Record(lastLower, kRounds) + Record('d', 4));
}

// Holds a write lock on one record of the file, as another node's write does.
class HeldLock {
 public:
  HeldLock(const std::filesystem::path& path, int32_t number)
      : fd_(::open(path.c_str(), O_RDWR)) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>((number - 1) * kLength);
    lock.l_len = static_cast<off_t>(kLength);
    locked_ = fd_ >= 0 && ::fcntl(fd_, F_SETLK, &lock) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool locked() const { return locked_; }
  void Release() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool locked_ = false;
};

// Tells through a pipe when body is done.
struct Signalled {
  pid_t pid;
  int done;  // read end: readable once the child has finished body
};

Signalled InChildSignalling(const std::function<void()>& body) {
  int p[2];
  if (pipe(p) != 0) return {-1, -1};
  const pid_t pid = InChild([&] {
    close(p[0]);
    body();
    const char c = 'd';
    return write(p[1], &c, 1) == 1 ? 0 : 4;
  });
  close(p[1]);
  return {pid, p[0]};
}

bool Finished(int fd, int waitMs) {
  pollfd pfd{fd, POLLIN, 0};
  return poll(&pfd, 1, waitMs) == 1;
}

TEST_F(RecordFileTest, AccessWaitsForALockOnItsOwnRecordOnly) {
  HeldLock held(dir() / "users", 2);
  ASSERT_TRUE(held.locked());

  // Another record is not held up.
  const pid_t other = InChild([] {
    WriteRecord("users", 3, Record('X', 3));
    return ReadRecord("users", 1) == Record('a', 1) ? 0 : 5;
  });
  EXPECT_EQ(ExitCodeOf(other), 0);

  // The held record is: a write and a read of it wait for the lock.
  const Signalled writer = InChildSignalling([] { WriteRecord("users", 2, Record('Y', 2)); });
  const Signalled reader = InChildSignalling([] { (void)ReadRecord("users", 2); });
  ASSERT_GE(writer.pid, 0);
  ASSERT_GE(reader.pid, 0);
  EXPECT_FALSE(Finished(writer.done, 300)) << "the write did not wait for the lock";
  EXPECT_FALSE(Finished(reader.done, 0)) << "the read did not wait for the lock";
  EXPECT_EQ(ReadFile("users").substr(kLength, kLength), Record('b', 2));

  held.Release();
  EXPECT_EQ(ExitCodeOf(writer.pid), 0);
  EXPECT_EQ(ExitCodeOf(reader.pid), 0);
  close(writer.done);
  close(reader.done);
  EXPECT_EQ(ReadFile("users").substr(kLength, kLength), Record('Y', 2));
}

// ---- kills ----

// Lays the file down a piece at a time, as a board writes its records: the
// page cache then holds it in single 4 KiB pages, so a write across 4096
// crosses from one page to the next.
void LayDown(const std::filesystem::path& path, const std::string& content, size_t piece) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  for (size_t at = 0; at < content.size(); at += piece) {
    const std::string part = content.substr(at, piece);
    ASSERT_EQ(::write(fd, part.data(), part.size()), static_cast<ssize_t>(part.size()));
  }
  ::close(fd);
}

// Starts body, which writes forever, in a child and kills it (SIGKILL) a
// random time after its first write has begun.
void KillWhileWriting(std::mt19937& rng, const std::function<void(int ready)>& body) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = InChild([&] {
    close(ready[0]);
    body(ready[1]);
    return 0;
  });
  close(ready[1]);
  char c = 0;
  (void)!read(ready[0], &c, 1);
  close(ready[0]);
  std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
  ::kill(pid, SIGKILL);
  ExitCodeOf(pid);
}

// The kernel copies a write into the file a page at a time and stops between
// two pages for a kill, so one pwrite of the record that lies across 4096
// (record 11 of 400-byte records, bytes 4000 to 4399) was left with the
// door's bytes up to the page boundary and the board's after it. Killed a
// few hundred times while rewriting it, both ways (from the record as the
// file holds it, and outright), the record is always one whole version,
// read as a board reads it after the kill: under a lock on its bytes.
TEST_F(RecordFileTest, AKillNeverLeavesARecordPartWritten) {
  constexpr int32_t kAcross = 11;
  constexpr int kKills = 1000;
  std::string board;
  for (int n = 1; n <= 12; ++n) board += Record(static_cast<char>('a' + n), n);
  const std::string door[2] = {Record('X', kAcross), Record('Y', kAcross)};
  const auto others = [&](const std::string& file) {
    return file.substr(0, (kAcross - 1) * kLength) + file.substr(kAcross * kLength);
  };
  std::mt19937 rng(1994);
  int cut = 0;
  size_t firstCut = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    LayDown(dir() / "users", board, kLength);
    KillWhileWriting(rng, [&](int ready) {
      for (int i = 0;; ++i) {
        const std::string& mine = door[i % 2];
        if (i % 2 == 0) {
          std::array<uint8_t, kLength> record{};
          RewriteRecordLocked("users", kAcross, record, [&](std::span<uint8_t> now, size_t) {
            std::copy(mine.begin(), mine.end(), now.begin());
            return true;
          });
        } else {
          WriteRecord("users", kAcross, mine);
        }
        if (i == 0) (void)!write(ready, "w", 1);
      }
    });
    const std::string record = ReadRecord("users", kAcross);
    if (record != board.substr((kAcross - 1) * kLength, kLength) && record != door[0] &&
        record != door[1]) {
      // Where the version the first cut record ends in begins.
      if (cut++ == 0) firstCut = record.find_last_not_of(record[kLength - 1]) + 1;
    }
    ASSERT_EQ(others(ReadFile("users")), others(board)) << "kill " << kill;
  }
  EXPECT_EQ(cut, 0) << "of " << kKills << " kills; the first cut at record byte " << firstCut
                    << " (4096 in the file is byte 96)";
}

// ---- appending ----

std::vector<std::string> LogRecords(char node, int group) {
  std::vector<std::string> records;
  for (int i = 1; i <= 4; ++i) {
    std::string r = std::string(1, node) + std::to_string(group) + "-" + std::to_string(i);
    r.resize(62, ' ');
    records.push_back(r + "\r\n");
  }
  return records;
}

TEST_F(RecordFileTest, AppendsAtTheLastWholeRecordAndCreatesTheLog) {
  const std::vector<std::string> records = LogRecords('n', 1);
  AppendRecordsLocked("caller", 64, records);
  std::string expected = records[0] + records[1] + records[2] + records[3];
  EXPECT_EQ(ReadFile("caller"), expected);

  // A log that ends in part of a record: that part is written over.
  WriteFile("caller", expected + "partial");
  AppendRecordsLocked("caller", 64, records);
  EXPECT_EQ(ReadFile("caller"), expected + expected);
}

TEST_F(RecordFileTest, RecordsOfTheWrongLengthAreRefused) {
  const std::vector<std::string> records = {"too short\r\n"};
  EXPECT_EQ(FailureOf([&] { AppendRecordsLocked("caller", 64, records); }).errorNumber, 5);
  EXPECT_EQ(FailureOf([&] { AppendRecordsLocked("caller", 0, records); }).errorNumber, 5);
}

// The disk fills up part-way through an entry (the file-size limit stands in
// for it: the write stops 100 bytes in). The entry is a failure, and the log
// is left exactly as it was, a part record at its end included, never with
// some of the four records in it.
TEST_F(RecordFileTest, EntryCutShortByAFullDiskLeavesTheLogAsItWas) {
  const std::vector<std::string> earlier = LogRecords('e', 1);
  const std::string whole = earlier[0] + earlier[1] + earlier[2] + earlier[3];
  for (const std::string& log : {whole, whole + "partial"}) {
    SCOPED_TRACE(log.size());
    WriteFile("caller", log);
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlim_t limit = whole.size() + 100;
      const rlimit size{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(2);
      const DoorFailure failure =
          FailureOf([] { AppendRecordsLocked("caller", 64, LogRecords('n', 1)); });
      _exit(failure.errorNumber == 61 ? 0 : 3);
    }
    EXPECT_EQ(ExitCodeOf(pid), 0);
    EXPECT_EQ(ReadFile("caller"), log);
  }
}

// A users file or caller log the door cannot write is named in the error
// file with the system's reason, like a drop file it cannot open (the
// file-size limit stands in for a full disk).
TEST_F(RecordFileTest, WriteFailuresNameTheFileAndTheReason) {
  WriteFile("users", std::string(400, 'u'));
  WriteFile("caller", "");
  struct Case {
    const char* name;
    void (*write)();
    const char* detail;
  };
  const Case cases[] = {
      {"record past the limit",
       [] { WriteRecordLocked("users", 3, std::vector<uint8_t>(400, 'x')); },
       "users: File too large"},
      {"entry past the limit", [] { AppendRecordsLocked("caller", 64, LogRecords('n', 1)); },
       "caller: No space left on device"},
      {"record 0", [] { WriteRecordLocked("users", 0, std::vector<uint8_t>(400, 'x')); },
       "users: record 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit size{100, 100};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(2);
      const DoorFailure failure = FailureOf(c.write);
      _exit(failure.detail == c.detail ? 0 : 3);
    }
    EXPECT_EQ(ExitCodeOf(pid), 0);
  }
}

// Two nodes logging calls off at once: no record lost, and each node's four
// records stay together.
TEST_F(RecordFileTest, TwoNodesAppendToOneLogAtOnce) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  constexpr int kGroups = 100;
  auto node = [&](char name) {
    return InChild([&, name] {
      char start = 0;
      close(go[1]);
      if (read(go[0], &start, 1) != 0) return 2;
      for (int g = 1; g <= kGroups; ++g) AppendRecordsLocked("caller", 64, LogRecords(name, g));
      return 0;
    });
  };
  const pid_t first = node('A');
  const pid_t second = node('B');
  close(go[0]);
  close(go[1]);
  EXPECT_EQ(ExitCodeOf(first), 0);
  EXPECT_EQ(ExitCodeOf(second), 0);

  const std::string log = ReadFile("caller");
  ASSERT_EQ(log.size(), size_t{2} * kGroups * 4 * 64);
  int next[2] = {1, 1};
  for (size_t at = 0; at < log.size(); at += 4 * 64) {
    const char name = log[at];
    ASSERT_TRUE(name == 'A' || name == 'B') << "at " << at;
    int& group = next[name - 'A'];
    const std::vector<std::string> records = LogRecords(name, group);
    EXPECT_EQ(log.substr(at, 4 * 64), records[0] + records[1] + records[2] + records[3])
        << "group at " << at;
    ++group;
  }
}

// The same for an entry of the caller log that lies across 4096 (four
// 64-byte records from 3904 on): after a kill while appending it, the log
// holds all of it or none.
TEST_F(RecordFileTest, AKillNeverLeavesPartOfAnEntry) {
  constexpr int kKills = 1000;
  std::string earlier;
  for (int g = 1; g <= 61; g += 4) {
    for (const std::string& r : LogRecords('e', g)) earlier += r;
  }
  earlier.resize(61 * 64);
  const std::vector<std::string> entry = LogRecords('n', 1);
  const std::string whole = entry[0] + entry[1] + entry[2] + entry[3];
  std::mt19937 rng(1994);
  int cut = 0;
  size_t firstCut = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    LayDown(dir() / "caller", earlier, 64);
    KillWhileWriting(rng, [&](int ready) {
      for (int i = 0;; ++i) {
        AppendRecordsLocked("caller", 64, entry);
        if (i == 0) (void)!write(ready, "w", 1);
        // Back to the log as it was, for the next entry to lie across 4096.
        const int fd = ::open("caller", O_WRONLY | O_CLOEXEC);
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLKW, &lock) != 0 ||
            ::ftruncate(fd, static_cast<off_t>(earlier.size())) != 0)
          _exit(6);
        ::close(fd);
      }
    });
    // Read as a board's log reader would, under a lock on the whole log.
    const int fd = ::open((dir() / "caller").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock{};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLKW, &lock), 0);
    ::close(fd);
    const std::string log = ReadFile("caller");
    if (log != earlier && log != earlier + whole && cut++ == 0) firstCut = log.size();
  }
  EXPECT_EQ(cut, 0) << "of " << kKills << " kills; the first left " << firstCut << " bytes";
}

}  // namespace
}  // namespace door::test
