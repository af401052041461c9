/*
 * Finds, names and checks the directories that hold the node consoles' sockets. One directory is
 * picked, or several are listed for watching, from two environment variables and the effective
 * user id. Socket names carry the node number and, in the longer form, a process id; the scan of a
 * directory accepts both forms. The directory checks return the reason for a refusal as text, and
 * an empty string means the directory was accepted.
 */
#include "nodeconsole/console_dir.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace door::nodeconsole {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

// The first variable that is set and not empty wins. KIVO_CONSOLE_DIR is used as it stands, the
// runtime directory gets /kivo added, and without either, user 1000 gets /tmp/kivo-1000.
std::string ConsoleDirectory() {
  std::string dir = Env("KIVO_CONSOLE_DIR");
  if (!dir.empty()) return dir;
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return runtime + "/kivo";
  return "/tmp/kivo-" + std::to_string(geteuid());
}

std::string NodeSocketPath(const std::string& dir, int node) {
  return dir + "/node" + std::to_string(node) + ".sock";
}

std::string NodeSocketPath(const std::string& dir, int node, pid_t pid) {
  return dir + "/node" + std::to_string(node) + "-" + std::to_string(pid) + ".sock";
}

// No leading zero, hence no plain 0 either, so a number has just one spelling. Ten digits at most
// keep the sum within a 64-bit long until the limit is tested.
std::optional<long> PlainNumber(std::string_view digits, long limit) {
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return std::nullopt;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

std::optional<int> NodeNumber(std::string_view text) {
  const std::optional<long> node = PlainNumber(text, kMaxNode);
  if (!node) return std::nullopt;
  return static_cast<int>(*node);
}

std::optional<int> NodeOfSocketName(const std::string& name) {
  constexpr std::string_view kPrefix = "node", kSuffix = ".sock";
  // A bare node.sock is refused here, which keeps the length subtraction below from wrapping
  // round.
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix))
    return std::nullopt;
  std::string_view middle(name);
  middle = middle.substr(kPrefix.size(), middle.size() - kPrefix.size() - kSuffix.size());
  const size_t dash = middle.find('-');
  // The process id is checked but not returned: node12-345.sock gives 12, node12-.sock gives
  // nothing.
  if (dash != std::string_view::npos && !PlainNumber(middle.substr(dash + 1), 2147483647))
    return std::nullopt;
  return NodeNumber(middle.substr(0, dash));
}

std::vector<WatchedPlace> WatchedPlaces() {
  std::vector<WatchedPlace> places;
  const auto add = [&places](const std::string& dir, bool named) {
    if (dir.empty()) return;
    // A repeated directory keeps its first entry, so one named in KIVO_CONSOLE_DIR stays named
    // even when it is also a default place.
    for (const WatchedPlace& place : places)
      if (place.dir == dir) return;
    places.push_back({dir, named});
  };
  add(Env("KIVO_CONSOLE_DIR"), true);
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  add(runtime.empty() ? "/run/user/" + std::to_string(geteuid()) + "/kivo" : runtime + "/kivo",
      false);
  add("/tmp/kivo-" + std::to_string(geteuid()), false);
  return places;
}

std::vector<NodeSocket> NodeSocketsIn(const std::string& dir) {
  std::vector<NodeSocket> sockets;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return sockets;
  while (dirent* entry = readdir(d))
    if (auto node = NodeOfSocketName(entry->d_name))
      sockets.push_back({*node, dir + "/" + entry->d_name});
  closedir(d);
  // readdir gives no set order. Sockets of one node are ordered by path as text, so
  // node3-1000.sock comes before node3-200.sock.
  std::sort(sockets.begin(), sockets.end(), [](const NodeSocket& a, const NodeSocket& b) {
    return a.node != b.node ? a.node < b.node : a.path < b.path;
  });
  return sockets;
}

std::string CheckDirectory(const std::string& dir, bool create, std::optional<uid_t> owner) {
  if (dir.empty()) return "no directory for the node consoles";
  // The longest socket name must fit a socket address (4194304: the
  // largest pid_max).
  if (NodeSocketPath(dir, 65535, 4194304).size() >= sizeof(sockaddr_un{}.sun_path))
    return dir + " is too long a path for the node consoles' sockets";
  // A directory that already exists is no failure; the tests below judge it like a new one.
  // Parents are not made.
  if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot make " + dir + ": " + std::strerror(errno);
  struct stat st {};
  // lstat: a symbolic link, wherever it points, is not the directory.
  if (lstat(dir.c_str(), &st) != 0) return dir + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return dir + " is not a directory";
  if (owner && st.st_uid != *owner)
    return dir + " is owned by uid " + std::to_string(st.st_uid) + ", not " + std::to_string(*owner);
  if ((st.st_mode & 077) != 0)
    return dir + " is open to others (mode " + Octal(st.st_mode) + "; it must be 0700)";
  return "";
}

std::optional<uid_t> DirectoryOwner(const std::string& dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return std::nullopt;
  return st.st_uid;
}

// The name comes from /etc/passwd itself: the program is linked statically,
// where the system's name-service modules cannot be relied on.
std::string UserOf(uid_t uid) {
  std::string text = "uid " + std::to_string(uid);
  std::ifstream passwd("/etc/passwd");
  const std::string id = std::to_string(uid);
  for (std::string line; std::getline(passwd, line);) {
    // name:password:uid:...
    const size_t first = line.find(':');
    // A missing colon carries npos through to third, so short lines are skipped. In root:x:0:0 the
    // colons are at 4, 6 and 8, and the field compared is the one character at 7.
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    const size_t third = second == std::string::npos ? second : line.find(':', second + 1);
    if (third == std::string::npos || first == 0) continue;
    if (line.compare(second + 1, third - second - 1, id) != 0) continue;
    std::string name = line.substr(0, first);
    for (char c : name)
      if (c < 0x21 || c > 0x7E) return text;  // nothing unprintable reaches the terminal
    return text + " (" + name + ")";
  }
  return text;
}

std::string CheckWatchedDirectory(const std::string& dir, bool named, uid_t& owner, bool& missing) {
  missing = false;
  if (dir.empty()) return "no directory for the node consoles";
  struct stat st {};
  // lstat: a symbolic link, wherever it points, is not the directory.
  if (lstat(dir.c_str(), &st) != 0) {
    // Lets the caller tell a directory that does not exist from one that was refused.
    missing = errno == ENOENT;
    return dir + ": " + std::strerror(errno);
  }
  const std::string refused = "refused " + dir + ": ";
  if (!S_ISDIR(st.st_mode)) return refused + "it is not a directory";
  const uid_t self = geteuid();
  // Root may look into another user's directory only when it was named: one owned by uid 1000
  // passes for uid 0 with named set and is refused without. Other users pass only with their own.
  if (st.st_uid != self && !(named && self == 0)) {
    std::string why = refused + "it is owned by " + UserOf(st.st_uid) + ", not by this user (" +
                      UserOf(self) + ")";
    if (!named && self == 0) why += "; name another user's directory in KIVO_CONSOLE_DIR to watch it";
    return why;
  }
  if ((st.st_mode & 077) != 0)
    return refused + "it is open to others (mode " + Octal(st.st_mode) + "; it must be 0700)";
  // Set only on acceptance; after a refusal the caller's owner is unchanged.
  owner = st.st_uid;
  return "";
}

std::optional<uid_t> PeerUid(int fd) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  // The kernel supplies these credentials, not the peer's messages; an answer of another size
  // counts as no answer.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
    return std::nullopt;
  return cred.uid;
}

}  // namespace door::nodeconsole
