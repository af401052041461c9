/*
 * Opens one regular file and serves it in two independent ways. ReadLine walks it through buf_,
 * which Fill loads with read at the descriptor's own position; ReadAt and ReadAhead go through
 * ReadInto, whose pread leaves that position alone, so the two ways can be mixed. After a failed
 * open or a Close, fd_ is -1 and no further bytes are fetched.
 */
#include "support/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/failure.h"
#include "support/files.h"

namespace door {

namespace {

constexpr size_t kLineBlock = 4096;
// A page goes out in small blocks; the file is read in pieces this large.
constexpr size_t kReadAhead = 16 * 1024;

}  // namespace

SharedFile::SharedFile(std::string_view name) {
  // An embedded NUL would end the path early in the C string given to open, which could then name
  // another file.
  if (name.empty() || name.find('\0') != std::string_view::npos) return;
  const std::string path = ResolvePath(name);
  if (path.empty()) return;
  // Non-blocking, so that a FIFO under a page's name cannot hang the open;
  // only regular files are shown.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  path_ = path;
  size_ = static_cast<int64_t>(st.st_size);
}

SharedFile::~SharedFile() { Close(); }

void SharedFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

size_t SharedFile::ReadInto(char* into, size_t count, int64_t offset) {
  size_t got = 0;
  // pread may return less than asked, so the loop goes on until count is met or a 0 marks the end
  // of the file.
  while (fd_ >= 0 && got < count) {
    const ssize_t n = ::pread(fd_, into + got, count - got,
                              static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailForPath(errno, path_);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

std::string SharedFile::ReadAt(int64_t offset, size_t count) {
  std::string bytes(count, '\0');
  bytes.resize(ReadInto(bytes.data(), count, offset));
  return bytes;
}

std::string_view SharedFile::ReadAhead(int64_t offset, size_t count) {
  const int64_t held = static_cast<int64_t>(ahead_.size());
  // Refills unless the whole request lies in the held bytes: with 0 to 16383 held, 100 bytes from
  // 16300 would end at 16400, so the buffer is reloaded from 16300.
  if (offset < aheadAt_ || offset + static_cast<int64_t>(count) > aheadAt_ + held) {
    ahead_.resize(std::max(count, kReadAhead));
    ahead_.resize(ReadInto(ahead_.data(), ahead_.size(), offset));
    aheadAt_ = offset;
  }
  return std::string_view(ahead_).substr(static_cast<size_t>(offset - aheadAt_), count);
}

bool SharedFile::Fill() {
  if (fd_ < 0 || end_) return false;
  buf_.resize(kLineBlock);
  pos_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buf_.data(), kLineBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailForPath(errno, path_);
    buf_.resize(static_cast<size_t>(n));
    if (n == 0) end_ = true;
    return n > 0;
  }
}

bool SharedFile::ReadLine(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ < buf_.size()) {
      any = true;
      const size_t lf = buf_.find('\n', pos_);
      if (lf != std::string::npos) {
        line.append(buf_, pos_, lf - pos_);
        pos_ = lf + 1;
        // Checked on the joined line, so a CR that ends one block is still dropped when its LF
        // starts the next.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      line.append(buf_, pos_, std::string::npos);
      pos_ = buf_.size();
    }
    if (!Fill()) return any;
  }
}

void SharedFile::Rewind() {
  if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) < 0) FailForPath(errno, path_);
  buf_.clear();
  pos_ = 0;
  end_ = false;
}

}  // namespace door
