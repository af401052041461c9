// kivo --console [N | SOCKET] [--view]: the sysop's watcher of the nodes'
// consoles.
//
// It looks in every place a door of the user may listen (console_dir.h).
// Without N it lists the live doors (node, caller, minutes left, seconds
// idle, socket). With N it attaches to the one door on that node (a door
// in the directory KIVO_CONSOLE_DIR names comes before the others; when
// there are several, it names their sockets, and the sysop gives one as
// SOCKET, the path of the socket): it draws the door's screen model
// and status rows with the view the local console uses, and sends the
// sysop's keys to the door, where they are the console's keys. Ctrl-] (or
// the watcher's terminal closing) detaches and leaves the call as it is; a
// door that ends ends the watcher with a line that says why.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "nodeconsole/console_dir.h"

namespace door::nodeconsole {

struct WatcherRequest {
  std::optional<int> node;            // none (and no socket): list the nodes
  std::optional<std::string> socket;  // a door's socket, by its path
  bool viewOnly = false;              // --view: watch without typing
};

// The key that detaches: Ctrl-], as telnet's escape.
inline constexpr char kDetachKey = '\x1d';

// The request when argv[1] is --console (problem set when the rest of the
// line is not one), else nothing.
std::optional<WatcherRequest> WatcherRequestOf(int argc, char** argv, std::string& problem);

// The watcher's exit code when argv[1] is --console (the whole command line
// is then the watcher's), else nothing: the door runs.
std::optional<int> RunWatcherCommand(int argc, char** argv);

// Runs the request on the sysop's terminal; returns the exit code: 0 when
// the listing was shown, or the watcher detached or saw the door end; 1
// when it could not attach; 2 for a command line that is not one.
int RunWatcher(const WatcherRequest& request);

// The listing of the live doors in the places, one line each under a
// heading, or a line that there are none; problems (a directory not to be
// trusted) go to err and make the result 1.
int ListNodes(const std::vector<WatchedPlace>& places, std::string& out, std::string& err);

// Attaches to the request's door (its socket, or the one live door of its
// node in the places) and watches until detached or the door ends.
int WatchNode(const std::vector<WatchedPlace>& places, const WatcherRequest& request);

// Texts from a door made safe for the sysop's terminal: a caller's name in
// CP437 as Unicode glyphs (the control range as the PC shows it), or a
// reason with anything but printable ASCII as '?'.
std::string ShownName(const std::string& cp437, bool utf8);
std::string ShownReason(const std::string& text);

}  // namespace door::nodeconsole
