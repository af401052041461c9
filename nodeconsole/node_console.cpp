// The program's one node console endpoint, put into the console: its
// watchers are the console's second view, its typist the console's keys,
// and the shell runs for that typist.
#include "nodeconsole/node_console.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "base/caller_activity.h"
#include "base/door_state.h"
#include "console/console.h"
#include "base/time_accounting.h"
#include "nodeconsole/console_dir.h"
#include "nodeconsole/endpoint.h"
#include "support/dos_services.h"

namespace door {

namespace {

using nodeconsole::Endpoint;

struct NodeConsole {
  bool allowed = false;
  std::unique_ptr<Endpoint> endpoint;
  std::string problem;
  std::string reason;
};

NodeConsole& The() {
  static NodeConsole console;
  return console;
}

// The typing watcher's keys, as the console's key source.
class WatcherKeys : public KeySource {
 public:
  explicit WatcherKeys(Endpoint& endpoint) : endpoint_(endpoint) {}
  std::string Poll() override { return endpoint_.NextKey(); }
  std::string PollAfterLook(bool ready) override { return endpoint_.NextKey(ready); }
  int Fd() const override { return endpoint_.WaitFd(); }

 private:
  Endpoint& endpoint_;
};

// What a listing shows of the node: the record of the call as it is now.
nodeconsole::NodeInfo CurrentInfo() {
  TimeAccounting();
  nodeconsole::NodeInfo info;
  info.node = static_cast<uint16_t>(ds.nodeNumber);
  info.minutesLeft = ds.timeLeft;
  int32_t stamp = ds.lastActivity;
  info.secondsIdle = static_cast<uint32_t>(std::max(SecondsSinceActivity(stamp), int32_t{0}));
  info.caller = ds.userName;
  return info;
}

// The console as it is without an endpoint.
void TakeOutOfConsole() {
  ConsoleUseWatch(nullptr);
  ConsoleUseKeys(nullptr);
  ConsoleUseShell(nullptr);
}

}  // namespace

void NodeConsoleAllow(bool allowed) { The().allowed = allowed; }

bool NodeConsoleOpen(int node) {
  NodeConsole& c = The();
  if (c.endpoint) return true;
  c.problem.clear();
  if (!c.allowed) return false;
  if (ConsoleHasView()) {
    c.problem = "the door has a local view";
    return false;
  }
  if (node < 1 || node > 65535) {
    c.problem = "node " + std::to_string(node) + " has no console endpoint";
    return false;
  }
  const std::string dir = nodeconsole::ConsoleDirectory();
  c.problem = nodeconsole::CheckDirectory(dir, true, geteuid());
  if (!c.problem.empty()) return false;
  c.endpoint = Endpoint::Open(dir, node, LocalScreen(), CurrentInfo, c.problem);
  if (!c.endpoint) return false;
  ConsoleUseWatch(c.endpoint.get());
  ConsoleUseKeys(std::make_unique<WatcherKeys>(*c.endpoint));
  Endpoint& endpoint = *c.endpoint;
  ConsoleUseShell([&endpoint](const std::string& program, const std::function<void()>& watch,
                               const ShellStopCheck& stopping) {
    return endpoint.RunShell(program, watch, stopping);
  });
  return true;
}

bool NodeConsoleIsOpen() { return The().endpoint != nullptr; }

std::string NodeConsoleProblem() { return The().problem; }

std::string NodeConsolePath() { return The().endpoint ? The().endpoint->path() : std::string(); }

void NodeConsoleEnding(std::string_view reason) {
  if (The().reason.empty()) The().reason = reason;
}

void NodeConsoleClose() {
  NodeConsole& c = The();
  if (!c.endpoint) return;
  TakeOutOfConsole();
  c.endpoint->Close(LocalScreen(), c.reason.empty() ? "the door ended" : c.reason);
  c.endpoint.reset();
}

void NodeConsoleReset() {
  NodeConsole& c = The();
  if (c.endpoint) {
    TakeOutOfConsole();
    c.endpoint.reset();
  }
  c = NodeConsole{};
}

}  // namespace door
