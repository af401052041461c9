#include "nodeconsole/console_dir.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

std::optional<int> NodeOfSocketName(const std::string& name) {
  constexpr std::string_view kPrefix = "node", kSuffix = ".sock";
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix))
    return std::nullopt;
  const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (digits.size() > 5 || digits[0] == '0') return std::nullopt;
  int node = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    node = node * 10 + (c - '0');
  }
  if (node > 65535) return std::nullopt;
  return node;
}

std::string CheckDirectory(const std::string& dir, bool create, std::optional<uid_t> owner) {
  if (dir.empty()) return "no directory for the node consoles";
  // The longest socket name must fit a socket address.
  if (NodeSocketPath(dir, 65535).size() >= sizeof(sockaddr_un{}.sun_path))
    return dir + " is too long a path for the node consoles' sockets";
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

std::optional<uid_t> PeerUid(int fd) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
    return std::nullopt;
  return cred.uid;
}

}  // namespace door::nodeconsole
