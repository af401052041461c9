// kivo --console [N] [--view]: the sysop's watcher of the nodes' consoles.
//
// Without N it lists the live nodes (node, caller, minutes left, seconds
// idle). With N it attaches to that node: it draws the door's screen model
// and status rows with the view the local console uses, and sends the
// sysop's keys to the door, where they are the console's keys. Ctrl-] (or
// the watcher's terminal closing) detaches and leaves the call as it is; a
// door that ends ends the watcher with a line that says why.
#pragma once

#include <optional>
#include <string>

namespace door::nodeconsole {

struct WatcherRequest {
  std::optional<int> node;  // none: list the nodes
  bool viewOnly = false;    // --view: watch without typing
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

// The listing of the live nodes of dir, one line each under a heading, or a
// line that there are none; problems (a directory not to be trusted) go to
// err and make the result 1. named: the sysop named dir (KIVO_CONSOLE_DIR),
// so root may look into another user's (see console_dir.h).
int ListNodes(const std::string& dir, bool named, std::string& out, std::string& err);

// Attaches to node in dir and watches until detached or the door ends.
int WatchNode(const std::string& dir, bool named, int node, bool viewOnly);

// Texts from a door made safe for the sysop's terminal: a caller's name in
// CP437 as Unicode glyphs (the control range as the PC shows it), or a
// reason with anything but printable ASCII as '?'.
std::string ShownName(const std::string& cp437, bool utf8);
std::string ShownReason(const std::string& text);

}  // namespace door::nodeconsole
