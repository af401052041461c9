#include "support/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "support/failure.h"
#include "support/file_descriptor.h"
#include "support/file_lock.h"
#include "support/files.h"
#include "support/whole_write.h"

namespace door {

namespace {

// Closes now; the close's own error fails the routine.
void CloseOrFail(Fd& fd, const std::string& path) {
  if (const int err = fd.Close()) FailForPath(err, path);
}

// Refuses a name that exists but is not a regular file before anything is
// opened: opening a FIFO may wait and opening a device may act on it.
void RequireRegularIfPresent(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    Fail(ErrorNumber::PathFileAccessError, PathProblem(path, 0) + "not a regular file");
}

int OpenOrFail(const std::string& path, int flags, mode_t mode = 0) {
  if (path.empty()) Fail(ErrorNumber::BadFileName, PathProblem(path, 0) + "no file name");
  RequireRegularIfPresent(path);
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) FailForPath(errno, path);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(ErrorNumber::PathFileAccessError, PathProblem(path, 0) + "not a regular file");
  }
  return fd;
}

// The failures below name the file and the system's reason, so the error
// file says which users file or caller log the door could not use.
void LockOrFail(int fd, const std::string& path, short type, off_t start, off_t length) {
  if (const int err = WaitForFileLock(fd, type, start, length)) FailForPath(err, path);
}

off_t RecordOffset(const std::string& path, int32_t number, size_t length) {
  if (number < 1) Fail(ErrorNumber::BadRecordNumber, PathProblem(path, 0) + "record " + std::to_string(number));
  return static_cast<off_t>(number - 1) * static_cast<off_t>(length);
}

// The bytes at `at`, whole even when the door is killed while writing them
// (support/whole_write.h).
void WriteAllAt(int fd, const std::string& path, std::span<const uint8_t> bytes, off_t at) {
  if (const int err = WriteWholeAt(fd, bytes, at)) FailForPath(err, path);
}

// Reads into bytes from at on until they are full or the file ends; returns
// how many bytes were read.
size_t ReadUpTo(int fd, const std::string& path, std::span<uint8_t> bytes, off_t at) {
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got,
                              at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailForPath(errno, path);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace

bool RecordFileReadable(std::string_view name, int64_t minBytes) {
  const std::string path = ResolvePath(name);
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size < minBytes) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void ReadRecordOrFail(std::string_view name, int32_t number, std::span<uint8_t> record) {
  const std::string path = ResolvePath(name);
  const off_t at = RecordOffset(path, number, record.size());
  Fd fd(OpenOrFail(path, O_RDONLY));
  LockOrFail(fd.get(), path, F_RDLCK, at, static_cast<off_t>(record.size()));
  std::vector<uint8_t> bytes(record.size());
  if (ReadUpTo(fd.get(), path, bytes, at) < bytes.size())
    Fail(ErrorNumber::InputPastEnd, PathProblem(path, 0) + "no record " + std::to_string(number));
  CloseOrFail(fd, path);
  std::copy(bytes.begin(), bytes.end(), record.begin());
}

void WriteRecordLocked(std::string_view name, int32_t number, std::span<const uint8_t> record) {
  const std::string path = ResolvePath(name);
  const off_t at = RecordOffset(path, number, record.size());
  Fd fd(OpenOrFail(path, O_WRONLY));
  LockOrFail(fd.get(), path, F_WRLCK, at, static_cast<off_t>(record.size()));
  WriteAllAt(fd.get(), path, record, at);
  if (::fdatasync(fd.get()) != 0) FailForPath(errno, path);
  CloseOrFail(fd, path);
}

bool RewriteRecordLocked(std::string_view name, int32_t number, std::span<uint8_t> record,
                         const RecordUpdate& update) {
  const std::string path = ResolvePath(name);
  const off_t at = RecordOffset(path, number, record.size());
  Fd fd(OpenOrFail(path, O_RDWR));
  LockOrFail(fd.get(), path, F_WRLCK, at, static_cast<off_t>(record.size()));
  std::vector<uint8_t> bytes(record.begin(), record.end());
  const size_t held = ReadUpTo(fd.get(), path, bytes, at);
  if (!update(std::span(bytes), held)) return false;
  WriteAllAt(fd.get(), path, bytes, at);
  if (::fdatasync(fd.get()) != 0) FailForPath(errno, path);
  CloseOrFail(fd, path);
  std::copy(bytes.begin(), bytes.end(), record.begin());
  return true;
}

void AppendRecordsLocked(std::string_view name, size_t recordLength,
                         std::span<const std::string> records) {
  if (recordLength == 0) Fail(ErrorNumber::IllegalFunctionCall);  // no such record file
  std::vector<uint8_t> entry;
  for (const std::string& record : records) {
    if (record.size() != recordLength) Fail(ErrorNumber::IllegalFunctionCall);  // our own fault
    entry.insert(entry.end(), record.begin(), record.end());
  }
  const std::string path = ResolvePath(name);
  Fd fd(OpenOrFail(path, O_RDWR | O_CREAT, 0644));
  LockOrFail(fd.get(), path, F_WRLCK, 0, 0);
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) FailForPath(errno, path);
  const off_t before = st.st_size;
  const off_t at = before / static_cast<off_t>(recordLength) * static_cast<off_t>(recordLength);
  // The part of a record the log ends in is written over; kept here so that
  // a failed entry can leave the log exactly as it was.
  std::vector<uint8_t> tail(static_cast<size_t>(before - at));
  tail.resize(ReadUpTo(fd.get(), path, tail, at));
  // The whole entry in one write, which a kill does not cut: it leaves all
  // of it or none, and a disk that fills up part-way is cut back to the log
  // as it was, so no reader of the log ever finds half an entry.
  const WriteUndo undo{before, tail, at};
  if (const int err = WriteWholeAt(fd.get(), entry, at, &undo)) FailForPath(err, path);
  if (::fdatasync(fd.get()) != 0) FailForPath(errno, path);
  CloseOrFail(fd, path);
}

}  // namespace door
