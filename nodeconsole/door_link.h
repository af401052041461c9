// A watcher's connection to one door's endpoint.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nodeconsole/protocol.h"

namespace door::nodeconsole {

class DoorLink {
 public:
  enum class Status { Message, Timeout, Closed, Damaged };

  // Connects to the socket at path and checks who the door is: the
  // process on it must run as dirOwner, the owner of the socket's
  // directory (any other is someone posing as a door). Nothing, and why in
  // problem, when it cannot; stale is set when nobody listens there any
  // more (a door that was killed, or one whose socket has gone since its
  // name was read).
  static std::optional<DoorLink> Connect(const std::string& path, uid_t dirOwner,
                                         std::string& problem, bool& stale);
  DoorLink(DoorLink&& other) noexcept;
  DoorLink& operator=(DoorLink&& other) = delete;
  ~DoorLink();

  int fd() const { return fd_; }
  // Sends one message whole, waiting as long as timeoutMs for room; false
  // when the door has gone or does not take it in time.
  bool Send(MessageType type, std::string_view payload, int timeoutMs = 5000);
  // The next message, waiting at most timeoutMs (-1: for ever).
  Status Next(Message& message, int timeoutMs);
  // Reads what has arrived without waiting; false when the door has gone
  // (closed) or sent damaged frames (damaged() then tells).
  bool ReadAvailable();
  std::optional<Message> Take() { return reader_.Next(); }
  bool damaged() const { return reader_.damaged(); }

 private:
  explicit DoorLink(int fd) : fd_(fd) {}
  int fd_;
  FrameReader reader_;
};

}  // namespace door::nodeconsole
