/*
 * Connects a watcher to one door's Unix-domain socket, checks whom the process on it runs as, then
 * exchanges framed messages over the non-blocking descriptor. Arriving bytes go into reader_,
 * which cuts them into messages. Next does the waiting, reading and taking in one call; a caller
 * with a poll loop of its own uses ReadAvailable and then Take instead.
 */
#include "nodeconsole/door_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "nodeconsole/console_dir.h"

namespace door::nodeconsole {

namespace {

constexpr size_t kReadChunk = 65536;

int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock keeps a change of the system time from stretching or cutting short a timeout.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}


}  // namespace

std::optional<DoorLink> DoorLink::Connect(const std::string& path, uid_t dirOwner,
                                          std::string& problem, bool& stale) {
  stale = false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating NUL needs a byte too: where sun_path holds 108 bytes, a path of 107 passes and
  // one of 108 is refused.
  if (path.size() >= sizeof address.sun_path) {
    problem = path + " is too long a path";
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem = std::string("socket: ") + std::strerror(errno);
    return std::nullopt;
  }
  // From here link owns fd, so each later return of nothing closes it.
  DoorLink link(fd);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved at once, since building the texts below may change errno.
    const int error = errno;
    // Refused: the door was killed and its socket left. Not there: the
    // door ended, or a starting door removed its left-over socket, since
    // the directory was read.
    stale = error == ECONNREFUSED || error == ENOENT;
    if (error == ENOENT) problem = "no door is running on it (" + path + " is not there)";
    else if (stale) problem = "no door is running on it any more (" + path + " is left over)";
    else if (error == EAGAIN) problem = "the door on " + path + " is busy and takes no watcher now";
    else problem = path + ": " + std::strerror(error);
    return std::nullopt;
  }
  // Root too: a door of root's in another user's directory is not one.
  const std::optional<uid_t> uid = PeerUid(fd);
  // A uid the system does not tell counts as a wrong one.
  if (!uid || *uid != dirOwner) {
    problem = "refused " + path + ": the process on it runs as " +
              (uid ? UserOf(*uid) : std::string("an unknown user")) +
              ", not as the directory's owner (" + UserOf(dirOwner) + ")";
    return std::nullopt;
  }
  return link;
}

DoorLink::DoorLink(DoorLink&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), reader_(std::move(other.reader_)) {}

DoorLink::~DoorLink() {
  if (fd_ >= 0) close(fd_);
}

bool DoorLink::Send(MessageType type, std::string_view payload, int timeoutMs) {
  const std::string frame = Frame(type, payload);
  std::string_view rest = frame;
  // One deadline for the whole frame, not for each piece. After false, part of the frame may
  // already have gone, so the stream may stand in the middle of a message.
  const int64_t deadline = NowMs() + timeoutMs;
  while (!rest.empty()) {
    // MSG_NOSIGNAL turns a vanished door into an error return instead of a SIGPIPE that would end
    // the watcher.
    const ssize_t n = send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n > 0) {
      rest.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int64_t left = deadline - NowMs();
      if (left <= 0) return false;
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
      continue;
    }
    return false;
  }
  return true;
}

// One chunk at a time, taken as messages before the next is read, so a door
// that sends without end never makes the watcher keep more than that.
bool DoorLink::ReadAvailable() {
  std::array<char, kReadChunk> chunk;
  ssize_t n;
  do {
    n = recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return false;
  // Nothing to read just now still means the door is there.
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
  return reader_.Feed(std::string_view(chunk.data(), static_cast<size_t>(n)));
}

DoorLink::Status DoorLink::Next(Message& message, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    // Asked before polling: one read may bring several messages, and poll knows nothing of those
    // already in reader_.
    if (auto next = reader_.Next()) {
      message = std::move(*next);
      return Status::Message;
    }
    if (reader_.damaged()) return Status::Damaged;
    const int64_t left = timeoutMs < 0 ? -1 : deadline - NowMs();
    // With timeoutMs 0 this returns before the socket is read, so only a message already in
    // reader_ can be had.
    if (timeoutMs >= 0 && left <= 0) return Status::Timeout;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) == 0) continue;
    if (!ReadAvailable()) {
      // A message completed before the end or the damage is still handed over; a later call
      // reports the status.
      if (auto next = reader_.Next()) {
        message = std::move(*next);
        return Status::Message;
      }
      return reader_.damaged() ? Status::Damaged : Status::Closed;
    }
  }
}

}  // namespace door::nodeconsole
