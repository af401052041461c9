/*
 * Reads and writes a watcher's socket without blocking. Receive feeds the bytes to the frame
 * reader and collects the complete messages; Send only appends a frame to out_, and Flush does the
 * sending, so a queued message waits until Flush is called. The object owns fd_ and closes it when
 * destroyed.
 */
#include "nodeconsole/watcher_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace door::nodeconsole {

namespace {
constexpr size_t kReadChunk = 16384;
}  // namespace

WatcherConnection::~WatcherConnection() { close(fd_); }

bool WatcherConnection::Receive(std::vector<Message>& messages, size_t maxBytes) {
  std::array<char, kReadChunk> chunk;
  for (size_t taken = 0; taken < maxBytes;) {
    const ssize_t n = recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    taken += static_cast<size_t>(n);
    if (!reader_.Feed(std::string_view(chunk.data(), static_cast<size_t>(n)))) return false;
    while (auto message = reader_.Next()) messages.push_back(std::move(*message));
  }
  return true;
}

void WatcherConnection::Send(MessageType type, std::string_view payload) {
  out_ += Frame(type, payload);
}

bool WatcherConnection::Flush() {
  while (HasOutput()) {
    const ssize_t n = send(fd_, out_.data() + sentUpTo_, out_.size() - sentUpTo_,
                           MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    // A partial send only moves this offset; out_ is cleared once everything has gone, so the next
    // Flush can resume mid-frame.
    sentUpTo_ += static_cast<size_t>(n);
  }
  out_.clear();
  sentUpTo_ = 0;
  return true;
}

}  // namespace door::nodeconsole
