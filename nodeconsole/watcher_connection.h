// One watcher's connection to the door's endpoint, seen from the door: the
// bytes in, cut into messages, and the bytes out, sent without ever making
// the door wait.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "nodeconsole/protocol.h"
#include "nodeconsole/screen_updates.h"

namespace door::nodeconsole {

class WatcherConnection {
 public:
  enum class State {
    Greeting,  // connected, its Hello not in yet
    Attached,  // watching, typing or not
    Closing,   // a last answer to send, then closed
  };

  explicit WatcherConnection(int fd) : fd_(fd) {}
  ~WatcherConnection();
  WatcherConnection(const WatcherConnection&) = delete;
  WatcherConnection& operator=(const WatcherConnection&) = delete;

  int fd() const { return fd_; }
  State state = State::Greeting;
  Role role = Role::Viewing;
  TerminalSize size;
  std::string term;
  ScreenImage sent;        // what the watcher has of the screen
  uint64_t sentGeneration = 0;
  // Why its Hello will be answered with Refused whatever it asks ("" when
  // it is welcome): a peer who may not watch is told once it has spoken,
  // so the answer is never lost to a close that its Hello arrives after.
  std::string refusal;

  // Reads what has arrived, at most maxBytes, and appends the complete
  // messages. False when the watcher has gone (end of file, an error) or
  // its frames are damaged: the connection is to be dropped.
  bool Receive(std::vector<Message>& messages, size_t maxBytes);
  // Queues one message.
  void Send(MessageType type, std::string_view payload);
  // Sends what is queued as far as the socket takes it without waiting.
  // False when the watcher has gone.
  bool Flush();
  bool HasOutput() const { return sentUpTo_ < out_.size(); }
  size_t queued() const { return out_.size() - sentUpTo_; }

 private:
  int fd_;
  FrameReader reader_;
  std::string out_;
  size_t sentUpTo_ = 0;
};

}  // namespace door::nodeconsole
