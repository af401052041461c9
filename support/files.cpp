#include "support/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "support/failure.h"
#include "support/file_descriptor.h"
#include "support/file_lock.h"

namespace door {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name matches component without regard to case; the
// first in sorted order when several do, so the answer does not depend on
// the order the directory happens to list them in.
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view component) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (SameIgnoringCase(entry, component) && (!best || entry < *best)) best = std::string(entry);
  }
  ::closedir(d);
  return best;
}

std::string ParentOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// Writes all of bytes; 0 or the system error.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// The whole file, however far it grows, as the board's tools lock it.
int LockExclusive(int fd) { return WaitForFileLock(fd, F_WRLCK, 0, 0); }

// Reads the whole file; the system error when it cannot.
std::optional<std::string> ReadAll(const std::string& path, int& err) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    err = errno;
    return std::nullopt;
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) {
    err = errno;
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
    return std::nullopt;
  }
  std::string data;
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

// Why a file is not a bounded regular file.
enum class Bounded { Ok, CannotOpen, NotRegular, TooLarge };

// Opens a regular file of at most maxBytes for reading. The name is looked
// at first, so a device or a FIFO is never opened at all, and what was
// opened is looked at again, in case the name was swapped in between; a
// FIFO swapped in is opened without waiting for a writer.
Bounded OpenBounded(const std::string& path, int64_t maxBytes, int& fd, int& err) {
  fd = -1;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    err = errno;
    return Bounded::CannotOpen;
  }
  if (!S_ISREG(st.st_mode)) return Bounded::NotRegular;
  if (st.st_size > maxBytes) return Bounded::TooLarge;
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    err = errno;
    return Bounded::CannotOpen;
  }
  const bool fstatOk = ::fstat(fd, &st) == 0;
  const Bounded kind = !fstatOk                   ? Bounded::CannotOpen
                       : !S_ISREG(st.st_mode)     ? Bounded::NotRegular
                       : st.st_size > maxBytes    ? Bounded::TooLarge
                                                  : Bounded::Ok;
  if (kind != Bounded::Ok) {
    err = fstatOk ? 0 : errno;
    ::close(fd);
    fd = -1;
  }
  return kind;
}

void AppendUnderLock(std::string_view name, std::string_view header, std::string_view bytes) {
  const std::string path = ResolvePath(name);
  Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (fd.get() < 0) FailForPath(errno, path);
  if (int err = LockExclusive(fd.get())) FailForPath(err, path);
  std::string whole;
  if (!header.empty()) {
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) FailForPath(errno, path);
    if (st.st_size == 0) whole.append(header);
  }
  whole.append(bytes);
  if (int err = WriteAll(fd.get(), whole)) FailForPath(err, path);
  if (int err = fd.Close()) FailForPath(err, path);
}

// What is wrong with a file that is not a bounded regular one, for the
// error file.
std::string BoundedProblem(Bounded kind, const std::string& path, int err, int64_t maxBytes) {
  switch (kind) {
    case Bounded::Ok:
      return {};
    case Bounded::CannotOpen:
      return PathProblem(path, err);
    case Bounded::NotRegular:
      return PathProblem(path, 0) + "not a regular file";
    case Bounded::TooLarge:
      return PathProblem(path, 0) + "larger than " + std::to_string(maxBytes) + " bytes";
  }
  return {};
}

}  // namespace

// A leading drive ("C:") is dropped: "C:\BBS\X" is taken from the root and
// "C:X" from the current directory, the nearest a Linux tree has to a drive.
std::string ResolvePath(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    path.erase(0, 2);
  if (path.empty()) return path;

  const bool absolute = path[0] == '/';
  const bool trailingSlash = path.size() > 1 && path.back() == '/';
  std::string resolved = absolute ? "/" : "";
  bool lookUp = true;  // false once a component was not found: nothing below it exists
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view component = std::string_view(path).substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    std::string chosen(component);
    if (lookUp && component != "." && component != "..") {
      const std::string exact = resolved + chosen;
      if (!Exists(exact)) {
        const std::string dir = resolved.empty() ? "." : resolved;
        if (auto match = FindIgnoringCase(dir, component))
          chosen = *match;
        else
          lookUp = false;
      }
    }
    resolved += chosen;
    resolved += '/';
  }
  if (resolved.size() > 1 && !trailingSlash) resolved.pop_back();
  return resolved;
}

bool PathExists(std::string_view name) {
  const std::string path = ResolvePath(name);
  if (path.empty()) return false;
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// Readable means a file can be opened for reading; a directory cannot.
bool PathReadable(std::string_view name) {
  const std::string path = ResolvePath(name);
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st{};
  const bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return ok;
}

std::optional<std::string> TryReadFile(std::string_view name) {
  const std::string path = ResolvePath(name);
  if (path.empty()) return std::nullopt;
  int err = 0;
  return ReadAll(path, err);
}

std::string ReadFileOrFail(std::string_view name) {
  const std::string path = ResolvePath(name);
  if (path.empty()) Fail(ErrorNumber::BadFileName, PathProblem(path, 0) + "no file name");
  int err = 0;
  auto data = ReadAll(path, err);
  if (!data) FailForPath(err, path);
  return std::move(*data);
}

bool RegularFileReadable(std::string_view name, int64_t maxBytes) {
  return RegularFileProblem(name, maxBytes).empty();
}

std::string RegularFileProblem(std::string_view name, int64_t maxBytes) {
  const std::string path = ResolvePath(name);
  if (path.empty()) return PathProblem(path, 0) + "no file name";
  int fd = -1;
  int err = 0;
  const Bounded kind = OpenBounded(path, maxBytes, fd, err);
  if (kind != Bounded::Ok) return BoundedProblem(kind, path, err, maxBytes);
  ::close(fd);
  return {};
}

namespace {

// A bounded regular file opened by OpenBounded, read whole and closed. The
// file may grow while it is read: one byte past the bound is enough to know
// it is too large.
std::string ReadOpenedBounded(int raw, const std::string& path, int64_t maxBytes) {
  Fd fd(raw);
  const size_t limit = static_cast<size_t>(maxBytes) + 1;
  std::string data;
  char buf[65536];
  while (data.size() < limit) {
    const ssize_t n = ::read(fd.get(), buf, std::min(sizeof buf, limit - data.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailForPath(errno, path);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  if (data.size() > static_cast<size_t>(maxBytes))
    Fail(ErrorNumber::PathFileAccessError, BoundedProblem(Bounded::TooLarge, path, 0, maxBytes));
  return data;
}

}  // namespace

std::string ReadRegularFileOrFail(std::string_view name, int64_t maxBytes) {
  const std::string path = ResolvePath(name);
  if (path.empty()) Fail(ErrorNumber::BadFileName, PathProblem(path, 0) + "no file name");
  int raw = -1;
  int err = 0;
  const Bounded kind = OpenBounded(path, maxBytes, raw, err);
  switch (kind) {
    case Bounded::Ok:
      break;
    case Bounded::CannotOpen:
      FailForPath(err, path);
    case Bounded::NotRegular:
    case Bounded::TooLarge:
      Fail(ErrorNumber::PathFileAccessError, BoundedProblem(kind, path, err, maxBytes));
  }
  return ReadOpenedBounded(raw, path, maxBytes);
}

std::optional<std::string> ReadRegularFileIfUsable(std::string_view name, int64_t maxBytes,
                                                   std::string& problem) {
  const std::string path = ResolvePath(name);
  if (path.empty()) {
    problem = PathProblem(path, 0) + "no file name";
    return std::nullopt;
  }
  int raw = -1;
  int err = 0;
  const Bounded kind = OpenBounded(path, maxBytes, raw, err);
  if (kind != Bounded::Ok) {
    problem = BoundedProblem(kind, path, err, maxBytes);
    return std::nullopt;
  }
  return ReadOpenedBounded(raw, path, maxBytes);
}

std::vector<std::string> SplitLines(std::string_view text, size_t maxLines) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size() && (maxLines == 0 || lines.size() < maxLines)) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

void AppendLocked(std::string_view name, std::string_view bytes) {
  AppendUnderLock(name, {}, bytes);
}

void AppendLockedWithHeader(std::string_view name, std::string_view header,
                            std::string_view bytes) {
  AppendUnderLock(name, header, bytes);
}

namespace {

// The file a name stands for: a link is followed to the file it points to,
// so that a board that links its drop file elsewhere keeps its link and
// finds the new content where it looks. A link that leads nowhere is
// replaced itself.
std::string LinkTarget(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string target(real);
  ::free(real);
  return target;
}

// The one temporary name of a file: ".NAME.new" beside it. A fixed name
// means that a write-back killed half-way leaves at most one copy, which
// the next write-back removes. Whatever is found under the name (a stale
// copy, or a file or link planted in a shared directory) is unlinked, never
// opened: the new file is created exclusively, without following links,
// readable by its owner only until it is complete. Where the stale entry
// cannot be removed (another user's, in a sticky directory) the create
// fails and the old file stays as it is.
int CreateTemporary(const std::string& temp) {
  constexpr int kAttempts = 3;
  for (int attempt = 0;; ++attempt) {
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return -1;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST || attempt + 1 == kAttempts) return fd;
  }
}

}  // namespace

void ReplaceFileAtomically(std::string_view name, std::string_view content) {
  const std::string named = ResolvePath(name);
  if (named.empty()) Fail(ErrorNumber::BadFileName);
  const std::string path = LinkTarget(named);
  const std::string dir = ParentOf(path);
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

  mode_t mode = 0644;
  struct stat old{};
  const bool hadOld = ::stat(path.c_str(), &old) == 0;
  if (hadOld) mode = old.st_mode & 07777;

  const std::string temp = (dir == "/" ? "" : dir) + "/." + base + ".new";
  Fd fd(CreateTemporary(temp));
  if (fd.get() < 0) {
    const int err = errno;
    Fail(ErrorNumberForPath(err, path), PathProblem(path, 0) + "cannot create " + temp + ": " + std::strerror(err));
  }

  int err = WriteAll(fd.get(), content);
  if (!err && ::fsync(fd.get()) != 0) err = errno;
  // The BBS must be able to go on using its file: a door running as another
  // user hands it back to the old owner where it may (best effort), then
  // gives it the old permissions.
  if (!err && hadOld && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
    (void)!::fchown(fd.get(), old.st_uid, old.st_gid);
  if (!err && ::fchmod(fd.get(), mode) != 0) err = errno;
  if (!err) err = fd.Close();
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    FailForPath(err, path);
  }
  // The new name must survive a crash too: flush the directory entry.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

bool RemoveFile(std::string_view name) {
  const std::string path = ResolvePath(name);
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

int64_t FileSize(std::string_view name) {
  const std::string path = ResolvePath(name);
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

ErrorNumber ErrorNumberForPath(int err, std::string_view resolvedPath) {
  if (err == ENOENT) {
    struct stat st{};
    const std::string parent = ParentOf(resolvedPath);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ErrorNumber::PathNotFound;
  }
  return ErrorNumberFromErrno(err);
}

void FailForPath(int err, std::string_view resolvedPath) {
  Fail(ErrorNumberForPath(err, resolvedPath), PathProblem(resolvedPath, err));
}

std::string PathProblem(std::string_view path, int err) {
  std::string text = path.empty() ? std::string("\"\"") : std::string(path);
  text += ": ";
  if (err != 0) text += std::strerror(err);
  return text;
}

}  // namespace door
