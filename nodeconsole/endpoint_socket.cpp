// Binding a node's socket safely beside other doors of the same user.
//
// Two doors starting at once on the same node number must not both take a
// stale socket for theirs, or one would remove the other's fresh one: the
// look at the old name, its removal and the new bind and listen are done
// under a lock on the directory itself, which every door of the user takes
// for just those steps.
//
// A door that is killed leaves its socket behind. node<N>.sock is replaced
// by the node's next door; the companions (node<N>-<pid>.sock) of killed
// second doors would pile up without end, so a door setting up its
// endpoint removes its node's companions that nobody listens on. Under the
// lock no door is between its bind and its listen, so a socket that
// refuses a connection there is one whose door is gone.
#include "nodeconsole/endpoint_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "nodeconsole/console_dir.h"

namespace door::nodeconsole {

namespace {

constexpr int kBacklog = 4;

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Holds the directory's lock for as long as it lives.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir)
      : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// What a connection to the socket at the address meets: 0 when it is
// taken, else the error. The probe never waits.
int ProbeError(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return errno;
  const int connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = connected == 0 ? 0 : errno;
  close(probe);
  return error;
}

// True when a door listens on the socket at the address: a door whose
// queue of connections is full is as live as one that takes the probe (it
// sees a connection that closes without a word).
bool SomeoneListens(const sockaddr_un& address) {
  const int error = ProbeError(address);
  return error == 0 || error == EAGAIN || error == EINPROGRESS;
}

// Removes node's companions in dir that nobody listens on: only sockets
// (lstat: no link is followed), only when the connection is refused (any
// other answer, a full queue or an error of the probe's own, leaves the
// socket), and only the very socket probed (the same inode after the
// probe). Other nodes' sockets and node<N>.sock itself are not touched.
void RemoveDeadCompanions(const std::string& dir, int node) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name.find('-') == std::string::npos || NodeOfSocketName(name) != node) continue;
    const std::string path = dir + "/" + name;
    // A pid longer than the system's largest makes a name too long to probe.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) continue;
    struct stat before {}, after {};
    if (lstat(path.c_str(), &before) != 0 || !S_ISSOCK(before.st_mode)) continue;
    if (ProbeError(AddressOf(path)) != ECONNREFUSED) continue;
    if (lstat(path.c_str(), &after) != 0 || after.st_dev != before.st_dev ||
        after.st_ino != before.st_ino)
      continue;
    unlink(path.c_str());
  }
  closedir(d);
}

// What ClearTheName says of a name a live door has.
constexpr std::string_view kLiveDoor = "a live door";

// Makes way for the new socket: "" when the name is free, kLiveDoor when
// a door listens on it, else why not.
std::string ClearTheName(const std::string& path, const sockaddr_un& address) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : path + ": " + std::strerror(errno);
  if (!S_ISSOCK(st.st_mode)) return path + " is there and is not a socket";
  if (SomeoneListens(address)) return std::string(kLiveDoor);
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    return "cannot remove the stale " + path + ": " + std::strerror(errno);
  return "";
}

}  // namespace

EndpointSocket EndpointSocket::Listen(const std::string& dir, int node, std::string& problem) {
  EndpointSocket endpoint;
  DirectoryLock lock(dir);
  if (!lock.held()) {
    problem = "cannot lock " + dir + ": " + std::strerror(errno);
    return endpoint;
  }
  RemoveDeadCompanions(dir, node);
  // A live door on the node's name (a second board, or a second door
  // directory, of the same user on the same node number): a name of this
  // door's own, which the watcher lists beside the other.
  std::string path = NodeSocketPath(dir, node);
  problem = ClearTheName(path, AddressOf(path));
  if (problem == kLiveDoor) {
    path = NodeSocketPath(dir, node, getpid());
    problem = ClearTheName(path, AddressOf(path));
    if (problem == kLiveDoor) problem = "another door is on " + path;
  }
  if (!problem.empty()) return endpoint;
  const sockaddr_un address = AddressOf(path);

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem = std::string("socket: ") + std::strerror(errno);
    return endpoint;
  }
  // The socket is made 0600 from the start: no moment when another user
  // could connect before the chmod.
  const mode_t oldMask = umask(0177);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindError = errno;
  umask(oldMask);
  struct stat st {};
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, kBacklog) != 0 ||
      lstat(path.c_str(), &st) != 0) {
    problem = path + ": " + std::strerror(bound != 0 ? bindError : errno);
    if (bound == 0) unlink(path.c_str());
    close(fd);
    return endpoint;
  }
  endpoint.fd_ = fd;
  endpoint.path_ = path;
  endpoint.dev_ = st.st_dev;
  endpoint.ino_ = st.st_ino;
  return endpoint;
}

EndpointSocket::EndpointSocket(EndpointSocket&& other) noexcept { *this = std::move(other); }

EndpointSocket& EndpointSocket::operator=(EndpointSocket&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    dev_ = other.dev_;
    ino_ = other.ino_;
  }
  return *this;
}

EndpointSocket::~EndpointSocket() { Close(); }

void EndpointSocket::Close() {
  if (fd_ < 0) return;
  struct stat st {};
  if (lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
    unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

}  // namespace door::nodeconsole
