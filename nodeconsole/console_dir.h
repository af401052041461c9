// Where the nodes' console endpoints live, and who may use them.
//
// Each node's endpoint is a socket named node<N>.sock (node<N>-<pid>.sock
// when a live door of the user already has that name) in one directory of
// the door's user: KIVO_CONSOLE_DIR, else $XDG_RUNTIME_DIR/kivo, else
// /tmp/kivo-<uid>. The directory is the door's own and closed to others
// (mode 0700), so only that user (and root) can reach a socket in it; a
// directory someone else made first, in /tmp say, is never used.
//
// The watcher is as strict, for root too: a directory it picks by itself
// must be its own user's and closed; only a directory the sysop names in
// KIVO_CONSOLE_DIR may be another user's, and only for root. A door in it
// is believed only when the process on the socket is the directory's
// owner.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace door::nodeconsole {

// The highest node number a console endpoint is named by.
inline constexpr long kMaxNode = 65535;
// A number of 1 to limit written in plain decimal (no sign, blank or
// leading zero), else nothing: the node and process numbers of endpoint
// names and of the watcher's command line.
std::optional<long> PlainNumber(std::string_view digits, long limit);
// A node number, 1 to kMaxNode, in plain decimal.
std::optional<int> NodeNumber(std::string_view text);

// The directory the environment names (made absolute by nothing: as given).
std::string ConsoleDirectory();
// The socket of node n in dir; with a pid, the name a second door on the
// node takes (node<N>-<pid>.sock).
std::string NodeSocketPath(const std::string& dir, int node);
std::string NodeSocketPath(const std::string& dir, int node, pid_t pid);
// The node number of a directory entry named node<N>.sock or
// node<N>-<pid>.sock (N of 1 to 65535, pid any positive number, neither
// with leading zeros), else nothing.
std::optional<int> NodeOfSocketName(const std::string& name);

// A place where the watcher looks for doors.
struct WatchedPlace {
  std::string dir;
  bool named = false;  // the sysop named it (KIVO_CONSOLE_DIR, a socket's path)
};
// Every place a door of this user may have chosen, each once: KIVO_CONSOLE_DIR
// when set, $XDG_RUNTIME_DIR/kivo (/run/user/<uid>/kivo when the variable is
// not set: a sysop's sudo drops it), /tmp/kivo-<uid>. The door and the
// watcher need not share an environment (a board run as a service has no
// runtime directory, the sysop's login shell has one).
std::vector<WatchedPlace> WatchedPlaces();

// A door's socket found in a place, not yet connected to.
struct NodeSocket {
  int node = 0;
  std::string path;
};
// The node sockets in dir, by node number, then name.
std::vector<NodeSocket> NodeSocketsIn(const std::string& dir);

// Whether a directory may hold endpoints: empty when it may, else a
// one-line reason ("... is owned by uid 1001", "... is open to others").
// create: the door makes a missing directory (mode 0700; its parent must
// exist). owner: the uid it must belong to; the watcher run by root passes
// nothing and takes any owner.
std::string CheckDirectory(const std::string& dir, bool create, std::optional<uid_t> owner);
// The owner of a directory, when it can be looked at.
std::optional<uid_t> DirectoryOwner(const std::string& dir);

// Whether the watcher may look for doors in dir: empty when it may (owner
// then holds the directory's owner, the only uid a door in it may have),
// else one line that names the directory and says why not. named: the
// sysop named it in KIVO_CONSOLE_DIR. missing is set when dir is not there
// at all (no door has run there: nothing to refuse).
std::string CheckWatchedDirectory(const std::string& dir, bool named, uid_t& owner, bool& missing);
// "uid 1001 (board)": a uid and its user's name when it has one.
std::string UserOf(uid_t uid);

// The uid of the process at the other end of a connected Unix-domain socket
// (as it was when it connected), when the system tells.
std::optional<uid_t> PeerUid(int fd);

}  // namespace door::nodeconsole
