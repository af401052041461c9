// The door's side of the node console: the listening socket, the watchers
// attached to it, the keys of the one who types, and the sysop's shell
// relayed to that watcher.
//
// Nothing here runs on its own: the endpoint's descriptors are one epoll
// descriptor, which the door's one wait watches beside the caller's line
// (it is the console's key descriptor), and the endpoint does its work when
// the door looks for keys and when it draws before a wait. With nobody
// attached that is no work and no wake-up at all.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "nodeconsole/endpoint_socket.h"
#include "nodeconsole/protocol.h"
#include "nodeconsole/watcher_connection.h"

namespace door::nodeconsole {

// What the endpoint tells a watcher about the node.
using InfoSource = std::function<NodeInfo()>;

class Endpoint final : public ScreenWatch {
 public:
  // Connections beyond this (counting those still greeting) are refused.
  static constexpr size_t kMaxConnections = 8;
  // Keys of the typing watcher not yet taken (a pasted chat line fits);
  // more are dropped.
  static constexpr size_t kMaxQueuedKeys = 1024;
  // What one look at a watcher reads at most, so that a flood never holds
  // up the call.
  static constexpr size_t kMaxReadPerLook = 65536;

  // Listens on node's socket in dir; nullptr (and why in problem) when it
  // cannot.
  // screen is the model a watcher gets whole when it attaches.
  static std::unique_ptr<Endpoint> Open(const std::string& dir, int node, const ScreenModel& screen,
                                        InfoSource info, std::string& problem);
  ~Endpoint() override;

  // The descriptor the door's wait watches.
  int WaitFd() const { return epoll_; }
  // Accepts, reads and writes whatever is ready, without waiting.
  void Service();
  // The typing watcher's next key ("" when none): a PC key as the local
  // keyboard gives it. Serviced first, unless the caller's own poll of
  // WaitFd() has just found nothing ready there (service false).
  std::string NextKey(bool service = true);

  // ScreenWatch: the model's changes to the attached watchers; the beep.
  void Draw(const ScreenModel& screen) override;
  void Beep() override;

  // Runs the sysop's command interpreter on a pty relayed to the typing
  // watcher, as the local shell runs on the sysop's terminal. Without a
  // typing watcher there is nobody to run it for: 0 at once. Returns 0 once
  // it has run, else the errno value why it could not start. A stop
  // (shell_stop.h) tells the watcher's terminal and ends the shell; the
  // relay never waits for a watcher that has stopped reading.
  int RunShell(const std::string& program, const std::function<void()>& watch,
               const ShellStopCheck& stopping = {});

  // The last screen and the reason to every watcher, then the endpoint is
  // closed and its socket removed.
  void Close(const ScreenModel& last, std::string_view reason);

  size_t connections() const { return connections_.size(); }
  const std::string& path() const { return socket_.path(); }

 private:
  Endpoint() = default;
  void Accept();
  void MakeRoom();
  void Look(WatcherConnection& connection, uint32_t events);
  void Handle(WatcherConnection& connection, const Message& message);
  void Greet(WatcherConnection& connection, const Message& message);
  void Attach(WatcherConnection& connection, Role role);
  void Refuse(WatcherConnection& connection, const std::string& reason);
  void UpdateInterest(WatcherConnection& connection);
  void Drop(WatcherConnection& connection);
  void SweepDropped();
  WatcherConnection* Find(int fd);
  WatcherConnection* Typist();

  EndpointSocket socket_;
  int epoll_ = -1;
  int node_ = 0;
  InfoSource info_;
  std::vector<std::unique_ptr<WatcherConnection>> connections_;
  std::vector<int> dropped_;  // fds whose connections go at the next sweep
  std::deque<uint16_t> keys_;
  const ScreenModel* screen_ = nullptr;
};

}  // namespace door::nodeconsole
