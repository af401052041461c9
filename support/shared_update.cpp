// Files the nodes of a board share and change: one node at a time, and
// never seen half written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "kivo/files.h"
#include "support/failure.h"
#include "support/file_lock.h"
#include "support/files.h"

namespace door {

namespace {

// The lock of a shared file is taken on a file of its own beside it
// (".NAME.lck"): the file itself is replaced at every change, and a lock on
// the old one would not keep out a node that opened the new one.
std::string LockNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "." + path + ".lck";
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".lck";
}

// An exclusive lock on the whole lock file, of the one kind the door takes
// on every file it shares (file_lock.h), held for as long as it lives; the
// process's end (a kill included) lets it go.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::string& lockPath) {
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) FailForPath(errno, lockPath);
    if (const int err = WaitForFileLock(fd_, F_WRLCK, 0, 0)) {
      ::close(fd_);
      fd_ = -1;
      FailFromErrno(err);
    }
  }
  ~ExclusiveLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::string ReadSharedFile(std::string_view name) {
  return PathExists(name) ? ReadFileOrFail(name) : std::string();
}

void AppendSharedFile(std::string_view name, std::string_view bytes, std::string_view header) {
  AppendLockedWithHeader(name, header, bytes);
}

void UpdateSharedFile(std::string_view name,
                      const std::function<std::string(std::string_view)>& edit) {
  const std::string path = ResolvePath(name);
  if (path.empty()) Fail(ErrorNumber::BadFileName);
  const ExclusiveLock lock(LockNameOf(path));
  const std::string old = PathExists(path) ? ReadFileOrFail(path) : std::string();
  const std::string changed = edit(old);
  if (changed != old || !PathExists(path)) ReplaceFileAtomically(path, changed);
}

}  // namespace door
