// The node console endpoint of a running door: a sysop at any terminal of
// the machine watches the node's screen and types on it with
// kivo --console N (see protocol.h and watcher.h).
#pragma once

#include <string>
#include <string_view>

namespace door {

// The program allows the endpoint (main does; a test that does not test it
// never opens one). NodeConsoleReset disallows it.
void NodeConsoleAllow(bool allowed);

// Opens the endpoint of the node, when allowed and the door has no local
// view: from then on the watchers that attach see the console's model, the
// one who types gives the console's keys, and the sysop's shell runs on a
// pty relayed to that watcher. Without a directory that is the door's own
// and closed to others, or with another door live on the same node number,
// the door runs without one (NodeConsoleProblem says why). True when open.
bool NodeConsoleOpen(int node);
bool NodeConsoleIsOpen();
std::string NodeConsoleProblem();
// The socket's path while open.
std::string NodeConsolePath();

// Why the call is ending, for the watchers' last line ("the caller hung
// up"); the first reason given stands.
void NodeConsoleEnding(std::string_view reason);
// Sends the last screen and the reason (or "the door ended") to the
// watchers, closes the endpoint and removes its socket. Nothing when it is
// not open.
void NodeConsoleClose();
// Closed without a word, not allowed, no reason: the program's start.
void NodeConsoleReset();

}  // namespace door
