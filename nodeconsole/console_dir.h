// Where the nodes' console endpoints live, and who may use them.
//
// Each node's endpoint is a socket named node<N>.sock in one directory of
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

namespace door::nodeconsole {

// The directory the environment names (made absolute by nothing: as given).
std::string ConsoleDirectory();
// The socket of node n in dir.
std::string NodeSocketPath(const std::string& dir, int node);
// The node number of a directory entry named node<N>.sock (N of 1 to 65535
// without leading zeros), else nothing.
std::optional<int> NodeOfSocketName(const std::string& name);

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
