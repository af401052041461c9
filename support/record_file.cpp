#include "support/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/failure.h"
#include "support/files.h"

namespace door {

namespace {

// Closes the descriptor when the routine that opened it leaves, failures
// included (which also drops every lock this process holds on the file).
class RecordFd {
 public:
  explicit RecordFd(int fd) : fd_(fd) {}
  ~RecordFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  RecordFd(const RecordFd&) = delete;
  RecordFd& operator=(const RecordFd&) = delete;
  int get() const { return fd_; }
  // Closes now; the close's own error fails the routine.
  void CloseOrFail() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) FailFromErrno(errno);
  }

 private:
  int fd_;
};

// Refuses a name that exists but is not a regular file before anything is
// opened: opening a FIFO may wait and opening a device may act on it.
void RequireRegularIfPresent(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    Fail(ErrorNumber::PathFileAccessError, PathProblem(path, 0) + "not a regular file");
}

int OpenOrFail(const std::string& path, int flags, mode_t mode = 0) {
  if (path.empty()) Fail(ErrorNumber::BadFileName);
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

// Waits for a lock on length bytes from start (length 0: to the end of the
// file, however far it grows). A signal while waiting (the BBS hanging up)
// only raises the carrier-loss flag, so the wait goes on.
void LockOrFail(int fd, short type, off_t start, off_t length) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  while (::fcntl(fd, F_SETLKW, &lock) != 0) {
    if (errno != EINTR) FailFromErrno(errno);
  }
}

off_t RecordOffset(int32_t number, size_t length) {
  if (number < 1) Fail(ErrorNumber::BadRecordNumber);
  return static_cast<off_t>(number - 1) * static_cast<off_t>(length);
}

void WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailFromErrno(errno);
    }
    if (n == 0) FailFromErrno(EIO);
    bytes = bytes.subspan(static_cast<size_t>(n));
    at += n;
  }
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
  const off_t at = RecordOffset(number, record.size());
  RecordFd fd(OpenOrFail(path, O_RDONLY));
  LockOrFail(fd.get(), F_RDLCK, at, static_cast<off_t>(record.size()));
  std::string bytes(record.size(), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd.get(), bytes.data() + got, bytes.size() - got,
                              at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailFromErrno(errno);
    }
    if (n == 0) Fail(ErrorNumber::InputPastEnd);
    got += static_cast<size_t>(n);
  }
  fd.CloseOrFail();
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(bytes[i]);
}

void WriteRecordLocked(std::string_view name, int32_t number, std::span<const uint8_t> record) {
  const std::string path = ResolvePath(name);
  const off_t at = RecordOffset(number, record.size());
  RecordFd fd(OpenOrFail(path, O_WRONLY));
  LockOrFail(fd.get(), F_WRLCK, at, static_cast<off_t>(record.size()));
  WriteAllAt(fd.get(), record, at);
  if (::fdatasync(fd.get()) != 0) FailFromErrno(errno);
  fd.CloseOrFail();
}

void AppendRecordsLocked(std::string_view name, size_t recordLength,
                         std::span<const std::string> records) {
  if (recordLength == 0) Fail(ErrorNumber::IllegalFunctionCall);  // no such record file
  const std::string path = ResolvePath(name);
  RecordFd fd(OpenOrFail(path, O_WRONLY | O_CREAT, 0644));
  LockOrFail(fd.get(), F_WRLCK, 0, 0);
  for (const std::string& record : records) {
    if (record.size() != recordLength) Fail(ErrorNumber::IllegalFunctionCall);  // our own fault
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) FailFromErrno(errno);
    const off_t whole = st.st_size / static_cast<off_t>(recordLength);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
    WriteAllAt(fd.get(), std::span(bytes, record.size()),
               whole * static_cast<off_t>(recordLength));
  }
  if (::fdatasync(fd.get()) != 0) FailFromErrno(errno);
  fd.CloseOrFail();
}

}  // namespace door
