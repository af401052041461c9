// The PCBOARD.SYS family on arbitrary records: PCBOARD.SYS (type 1), or
// USERS.SYS with a PCBOARD.SYS beside it (type 2), each with the caller's
// users-file record, and PCBOARD.DAT on its own.
//
// A record the reader accepts survives a round trip: read, write back, read
// again and write again gives the same files; the write-back changes only
// the bytes of the fields its format writes (every other byte of the
// record, every other record of the users file and every byte after a
// record stay as the BBS wrote them), or it fails before writing anything
// (a security level or page length from USERS.SYS that the users file's
// byte cannot hold); PCBOARD.DAT is never written. After a
// log-off PCBOARD.SYS holds only the switches and the sysop's mark, the
// caller log gets one whole entry of four 64-byte records (type 2: a remote
// call only), and the next door started on the node finds no caller and
// writes nothing. A refused record leaves every file as it was.
//
// The input: one byte of mode (its value modulo 3: 0 PCBOARD.DAT, 1 type 1,
// 2 type 2; the next bit asks for a log-off), then for a node 128 bytes of
// PCBOARD.SYS, 400 bytes of the users-file record and, for type 2, USERS.SYS
// (the rest); type 1 keeps the rest after its PCBOARD.SYS record. PCBOARD.DAT
// is the BBS's own text: PCBOARD.DAT mode takes the rest of the input for
// it, a node gets one of 119 lines that names the users file and the log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/door_state.h"
#include "base/drop_file_type.h"
#include "fuzz_call.h"
#include "getsys/pcboard_files.h"
#include "getsys/pcboard_sys_table.h"
#include "getsys/record_fields.h"
#include "getsys/users_file_table.h"
#include "getsys/users_sys_table.h"
#include "putsys/drop_writers.h"
#include "support/failure.h"

namespace door::fuzz {
namespace {

constexpr const char* kPcboardSysName = "PCBOARD.SYS";
constexpr const char* kUsersSysName = "USERS.SYS";
constexpr const char* kPcboardDatName = "PCBOARD.DAT";
constexpr const char* kUsersFileName = "USERS";
constexpr const char* kCallerLogName = "CALLER";
constexpr size_t kCallerLogRecord = 64;

// The node's files as they stand.
struct Node {
  std::string pcboardSys, usersFile, usersSys, pcboardDat;
};

Node Snapshot() {
  return {ReadBytes(kPcboardSysName), ReadBytes(kUsersFileName), ReadBytes(kUsersSysName), ReadBytes(kPcboardDatName)};
}

bool operator==(const Node& a, const Node& b) {
  return a.pcboardSys == b.pcboardSys && a.usersFile == b.usersFile && a.usersSys == b.usersSys &&
         a.pcboardDat == b.pcboardDat;
}

// A filler record of the users file: never a blank, digit or letter.
std::string Filler(size_t length, uint8_t seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(0x80 + (seed + i * 37) % 0x7F);
  return bytes;
}

std::string NodePcboardDat() {
  std::string text;
  for (size_t n = 1; n <= kPcboardDatLines; ++n) {
    if (n == 29) {
      text += kUsersFileName;
    } else if (n == 30) {
      text += kCallerLogName;
    } else {
      text += "setting " + std::to_string(n);
    }
    text += "\r\n";
  }
  return text;
}

// Which bytes of a record its format writes: the rows the type writes that
// lie inside the record's length.
std::vector<bool> WrittenBytes(std::span<const RecordField> table, size_t length, DropFileType type) {
  std::vector<bool> written(length, false);
  for (const RecordField& row : table) {
    if (!Serves(row.writtenBy, type) || size_t{row.offset} + row.width > length) continue;
    for (size_t i = row.offset; i < size_t{row.offset} + row.width; ++i) written[i] = true;
  }
  return written;
}

// after is before with only the bytes of record `number` (of recordLength
// bytes, from 1) that `written` marks changed.
bool OnlyWrittenBytesDiffer(std::string_view before, std::string_view after, size_t recordLength,
                            int32_t number, const std::vector<bool>& written) {
  if (after.size() != before.size()) return false;
  const size_t start = static_cast<size_t>(number - 1) * recordLength;
  for (size_t i = 0; i < before.size(); ++i) {
    const bool inRecord = i >= start && i < start + written.size();
    if (before[i] != after[i] && !(inRecord && written[i - start])) return false;
  }
  return true;
}

// The line n (from 1) of a text as a reader of lines takes it: up to LF,
// less one CR before it. Empty when the text has fewer lines.
std::string LineOf(std::string_view text, size_t n) {
  size_t start = 0;
  for (size_t i = 1; i < n; ++i) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) return {};
    start = lf + 1;
  }
  std::string_view line = text.substr(start, text.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r' && start + line.size() < text.size()) line.remove_suffix(1);
  return std::string(line);
}

size_t LinesIn(std::string_view text) {
  size_t lines = 0;
  for (size_t start = 0; start < text.size(); ++lines) {
    const size_t lf = text.find('\n', start);
    start = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  return lines;
}

// PCBOARD.DAT alone: the users file and the caller log are lines 29 and 30
// exactly as they stand, a shorter file is Input Past End, and the file is
// only read.
void CheckPcboardDat(std::string_view text) {
  WriteBytes(kPcboardDatName, text);
  ds.dropFileType = DropFileType::PcboardSys;
  ds.dropFilePath = kPcboardSysName;
  const RunResult read = Run(ReadPcboardDat);
  FUZZ_CHECK(ReadBytes(kPcboardDatName) == text);
  if (LinesIn(text) < kPcboardDatLines) {
    FUZZ_CHECK(read.how == Ended::Failed && read.errorNumber == 62);
    return;
  }
  FUZZ_CHECK(read.how == Ended::Returned);
  FUZZ_CHECK(ds.usersFilePath == LineOf(text, 29));
  FUZZ_CHECK(ds.callerLogPath == LineOf(text, 30));
}

bool ByteValue(int32_t value) { return value >= 0 && value <= 255; }

// A fresh call reads the node the way the door starts.
RunResult ReadNode(DropFileType type) {
  FreshCall();
  ds.dropFilePath = type == DropFileType::PcboardSys ? kPcboardSysName : kUsersSysName;
  const RunResult read = Run(type == DropFileType::PcboardSys ? ReadPcboardSys : ReadUsersSys);
  // The call ends with as many minutes left as it started with.
  ds.timeLeft = ds.timeLeftAtStart;
  return read;
}

RunResult WriteNode(DropFileType type, bool logOff) {
  ds.logOffRequested = logOff ? -1 : 0;
  return Run(type == DropFileType::PcboardSys ? WritePcboardSys : WriteUsersSys);
}

// The log-off: the record the BBS finds holds the switches and the mark on
// blanks; one entry in the caller log; the next door finds no caller.
void CheckLogOff(DropFileType type, const Node& before, const Node& after, bool remote) {
  const std::vector<bool> kept = WrittenBytes(kPcboardSysLogOffFields, kPcboardSysLength, type);
  for (size_t i = 0; i < kPcboardSysLength; ++i) FUZZ_CHECK(kept[i] || after.pcboardSys[i] == ' ');
  FUZZ_CHECK(after.pcboardSys.substr(kPcboardSysLength) == before.pcboardSys.substr(kPcboardSysLength));

  const std::string log = ReadBytes(CallerLogPath());
  if (type == DropFileType::PcboardSys || remote) {
    FUZZ_CHECK(log.size() == 4 * kCallerLogRecord);
    for (size_t r = 0; r < 4; ++r) FUZZ_CHECK(log.substr(r * kCallerLogRecord + 62, 2) == "\r\n");
  } else {
    FUZZ_CHECK(log.empty());
  }

  const RunResult next = ReadNode(type);
  FUZZ_CHECK(next.how == Ended::EndedCall);
  FUZZ_CHECK(Snapshot() == after);
}

void CheckNode(DropFileType type, bool logOff, std::string_view input) {
  const std::string_view pcboardSys = input.substr(0, kPcboardSysLength);
  const std::string_view userRecord = input.substr(pcboardSys.size(), kUsersFileLength);
  const std::string_view rest = input.substr(pcboardSys.size() + userRecord.size());
  const bool type1 = type == DropFileType::PcboardSys;
  WriteBytes(kPcboardSysName, type1 ? std::string(pcboardSys) + std::string(rest) : std::string(pcboardSys));
  WriteBytes(kUsersFileName, Filler(kUsersFileLength, 5) + std::string(userRecord) +
                             (userRecord.size() == kUsersFileLength ? Filler(kUsersFileLength, 77) : ""));
  if (!type1) WriteBytes(kUsersSysName, rest);
  WriteBytes(kPcboardDatName, NodePcboardDat());
  const Node board = Snapshot();

  if (ReadNode(type).how != Ended::Returned) {
    FUZZ_CHECK(Snapshot() == board);
    return;
  }
  const bool remote = ds.localMode == 0;
  const int32_t userRecordNumber = ds.userRecord;
  const size_t usersSysLength = static_cast<size_t>(ds.usersSysRecordLength);
  const RunResult write = WriteNode(type, logOff);
  if (write.how != Ended::Returned) {
    // A level or page length from USERS.SYS that the users file's byte
    // cannot hold: Illegal Function Call, before anything is written.
    FUZZ_CHECK(write.how == Ended::Failed && write.errorNumber == 5);
    FUZZ_CHECK(!ByteValue(ds.securityLevel) || !ByteValue(ds.screenLength));
    FUZZ_CHECK(Snapshot() == board);
    return;
  }
  const Node first = Snapshot();

  FUZZ_CHECK(first.pcboardDat == board.pcboardDat);
  FUZZ_CHECK(OnlyWrittenBytesDiffer(board.usersFile, first.usersFile, kUsersFileLength, userRecordNumber,
                                    WrittenBytes(kUsersFile, kUsersFileLength, type)));
  if (!type1) {
    FUZZ_CHECK(OnlyWrittenBytesDiffer(board.usersSys, first.usersSys, usersSysLength, 1,
                                      WrittenBytes(kUsersSys, usersSysLength, type)));
  }
  if (logOff) {
    CheckLogOff(type, board, first, remote);
    return;
  }
  FUZZ_CHECK(OnlyWrittenBytesDiffer(board.pcboardSys, first.pcboardSys, kPcboardSysLength, 1,
                                    WrittenBytes(kPcboardSys, kPcboardSysLength, type)));

  FUZZ_CHECK(ReadNode(type).how == Ended::Returned);
  FUZZ_CHECK(WriteNode(type, false).how == Ended::Returned);
  FUZZ_CHECK(Snapshot() == first);
}

}  // namespace
}  // namespace door::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door;
  using namespace door::fuzz;
  if (size == 0) return 0;
  // No file of the previous input (a caller log of any node) is left.
  EmptyPrivateDir();
  FreshCall();
  unsetenv("PCBDAT");
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool logOff = (data[0] / 3) % 2 != 0;
  switch (data[0] % 3) {
    case 0:
      CheckPcboardDat(input);
      break;
    case 1:
      CheckNode(DropFileType::PcboardSys, logOff, input);
      break;
    default:
      CheckNode(DropFileType::UsersSys, logOff, input);
      break;
  }
  return 0;
}
