// The endpoint's connections: accepted, checked, greeted, kept up to date.
#include "nodeconsole/endpoint.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "nodeconsole/console_dir.h"
#include "nodeconsole/screen_updates.h"

namespace door::nodeconsole {

namespace {

// Enough for one pass: at most 8 connections and the listening socket make 9 descriptors.
constexpr int kMaxEvents = 16;

bool PeerMayWatch(int fd) {
  const std::optional<uid_t> uid = PeerUid(fd);
  // A peer whose uid cannot be told may not watch.
  return uid && (*uid == geteuid() || *uid == 0);
}

}  // namespace

std::unique_ptr<Endpoint> Endpoint::Open(const std::string& dir, int node,
                                         const ScreenModel& screen, InfoSource info,
                                         std::string& problem) {
  std::unique_ptr<Endpoint> endpoint(new Endpoint());
  endpoint->socket_ = EndpointSocket::Listen(dir, node, problem);
  // Returning here destroys the half-built endpoint; epoll_ is still -1 then, so the destructor
  // has no epoll descriptor to close.
  if (endpoint->socket_.fd() < 0) return nullptr;
  endpoint->epoll_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = endpoint->socket_.fd();
  if (endpoint->epoll_ < 0 ||
      epoll_ctl(endpoint->epoll_, EPOLL_CTL_ADD, endpoint->socket_.fd(), &event) != 0) {
    problem = std::string("epoll: ") + std::strerror(errno);
    return nullptr;
  }
  endpoint->node_ = node;
  // Only the address is kept: the model must outlive the endpoint.
  endpoint->screen_ = &screen;
  endpoint->info_ = std::move(info);
  return endpoint;
}

// Runs after Close too, when the connections are gone and epoll_ is -1.
Endpoint::~Endpoint() {
  connections_.clear();
  if (epoll_ >= 0) close(epoll_);
  socket_.Close();
}

void Endpoint::Service() {
  std::array<epoll_event, kMaxEvents> events;
  const int n = epoll_wait(epoll_, events.data(), kMaxEvents, 0);
  for (int i = 0; i < n; ++i) {
    // Events carry the descriptor, not a pointer, because Accept may remove a connection that has
    // an event later in this same batch; Find then gives nullptr for it.
    const int fd = events[i].data.fd;
    if (fd == socket_.fd()) {
      Accept();
    } else if (WatcherConnection* connection = Find(fd)) {
      Look(*connection, events[i].events);
    }
  }
  SweepDropped();
}

void Endpoint::Accept() {
  for (;;) {
    const int fd = accept4(socket_.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none left (EAGAIN), or one that went before it was taken
    MakeRoom();
    auto connection = std::make_unique<WatcherConnection>(fd);
    // Still full when no connection was in Greeting: the newcomer is closed without an answer.
    if (connections_.size() >= kMaxConnections) continue;  // closed by its destructor
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) continue;
    // The reference outlasts the move, since only the pointer moves into the vector and the
    // connection stays where it is on the heap.
    WatcherConnection& added = *connection;
    connections_.push_back(std::move(connection));
    // Only noted here. Greet sends it once the Hello has come, so the watcher reads a reason
    // instead of a bare close.
    if (!PeerMayWatch(fd)) added.refusal = "only the door's user or root may watch this node";
    // Its Hello is usually there already: answered now, not a pass later.
    Look(added, EPOLLIN);
  }
}

// At the limit, the longest-waiting connection that never said hello goes.
void Endpoint::MakeRoom() {
  if (connections_.size() < kMaxConnections) return;
  for (auto& connection : connections_) {
    // Connections are appended as they arrive, so the first one still greeting is the oldest.
    if (connection->state == WatcherConnection::State::Greeting) {
      Drop(*connection);
      // Swept at once so that Accept's size check sees the free place. The sweep changes the
      // vector being looped over, hence the return right after.
      SweepDropped();
      return;
    }
  }
}

void Endpoint::Look(WatcherConnection& connection, uint32_t events) {
  if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
    std::vector<Message> messages;
    const bool alive = connection.Receive(messages, kMaxReadPerLook);
    for (const Message& message : messages) {
      // Handle may have refused or dropped the connection; the rest of what it sent is then
      // ignored.
      if (connection.state == WatcherConnection::State::Closing) break;
      Handle(connection, message);
    }
    // Looked at only after the messages, so what arrived ahead of the end is still handled.
    if (!alive) {
      Drop(connection);
      return;
    }
  }
  if (!connection.Flush()) {
    Drop(connection);
    return;
  }
  UpdateInterest(connection);
}

void Endpoint::Handle(WatcherConnection& connection, const Message& message) {
  using State = WatcherConnection::State;
  // Until it is greeted, a connection's first message must be a valid Hello; Greet drops it for
  // anything else.
  if (connection.state == State::Greeting) {
    Greet(connection, message);
    return;
  }
  switch (message.type) {
    case MessageType::Key: {
      const std::optional<uint16_t> code = DecodeKey(message.payload);
      if (!code) return Drop(connection);
      // A watcher that only watches has no keys to give.
      if (connection.role == Role::Typing && keys_.size() < kMaxQueuedKeys) keys_.push_back(*code);
      return;
    }
    case MessageType::Resize: {
      const std::optional<TerminalSize> size = DecodeResize(message.payload);
      if (!size) return Drop(connection);
      // RunShell starts the pty with the size last stored here.
      connection.size = *size;
      return;
    }
    case MessageType::ShellInput:
      return;  // the shell is over; what was typed for it is let go
    default:
      return Drop(connection);  // a second Hello, or a door's message
  }
}

void Endpoint::Greet(WatcherConnection& connection, const Message& message) {
  const std::optional<Hello> hello =
      message.type == MessageType::Hello ? DecodeHello(message.payload) : std::nullopt;
  if (!hello) return Drop(connection);
  if (!connection.refusal.empty()) return Refuse(connection, connection.refusal);
  if (hello->version != kProtocolVersion) {
    return Refuse(connection, "this door speaks node console protocol " +
                                  std::to_string(kProtocolVersion) + ", the watcher " +
                                  std::to_string(hello->version));
  }
  // Size and terminal are kept for a shell that may be started later for this watcher.
  connection.size = {hello->rows, hello->cols};
  connection.term = hello->term;
  // Goes ahead of the mode's own answer, so a List watcher gets just this, and one turned away
  // from typing gets it before the refusal.
  connection.Send(MessageType::Info, EncodeInfo(info_()));
  switch (hello->mode) {
    case Mode::List:
      // Closing lets the queued Info go out first; UpdateInterest drops the connection once its
      // output is empty.
      connection.state = WatcherConnection::State::Closing;
      return;
    case Mode::Type:
      // One typist at a time. This connection is still Greeting, so Typist cannot find it here.
      if (Typist() != nullptr) {
        const std::string n = std::to_string(node_);
        return Refuse(connection, "node " + n + " already has a sysop typing; kivo --console " + n +
                                      " --view watches it");
      }
      return Attach(connection, Role::Typing);
    case Mode::View:
      return Attach(connection, Role::Viewing);
  }
}

void Endpoint::Attach(WatcherConnection& connection, Role role) {
  connection.state = WatcherConnection::State::Attached;
  connection.role = role;
  connection.Send(MessageType::Attached, EncodeRole(role));
  connection.Send(MessageType::Screen, EncodeScreen(*screen_));
  // The image and generation are taken from the same screen just queued, because Draw works out
  // later updates against them. If they differed, the watcher's picture would drift from the
  // model.
  connection.sent = ScreenImage::Of(*screen_);
  connection.sentGeneration = screen_->generation();
}

void Endpoint::Refuse(WatcherConnection& connection, const std::string& reason) {
  connection.Send(MessageType::Refused, EncodeText(reason));
  // Not dropped yet: the reason has to be written first.
  connection.state = WatcherConnection::State::Closing;
}

// Written to only while something waits to go; closed once a last answer
// has gone.
void Endpoint::UpdateInterest(WatcherConnection& connection) {
  if (connection.state == WatcherConnection::State::Closing && !connection.HasOutput()) {
    Drop(connection);
    return;
  }
  epoll_event event{};
  // A socket with room is ready for writing nearly all the time, so asking for EPOLLOUT with
  // nothing queued would wake the door's wait again and again.
  event.events = EPOLLIN | (connection.HasOutput() ? EPOLLOUT : 0u);
  event.data.fd = connection.fd();
  epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd(), &event);
}

// Only marks the connection; SweepDropped destroys it later, so callers' references and the loops
// over connections_ stay valid. A second call for the same connection does nothing, which Look
// relies on when Handle has already dropped it.
void Endpoint::Drop(WatcherConnection& connection) {
  if (std::find(dropped_.begin(), dropped_.end(), connection.fd()) != dropped_.end()) return;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.fd(), nullptr);
  // The keys of a typist who left are not typed for them.
  if (&connection == Typist()) keys_.clear();
  // Must follow the typist check: Typist finds only Attached connections, so the keys would
  // otherwise stay queued.
  connection.state = WatcherConnection::State::Closing;
  dropped_.push_back(connection.fd());
}

void Endpoint::SweepDropped() {
  if (dropped_.empty()) return;
  std::erase_if(connections_, [this](const std::unique_ptr<WatcherConnection>& c) {
    return std::find(dropped_.begin(), dropped_.end(), c->fd()) != dropped_.end();
  });
  // Emptied along with the sweep: a closed descriptor's number can be given to a new connection,
  // which a leftover entry would remove.
  dropped_.clear();
}

WatcherConnection* Endpoint::Find(int fd) {
  for (auto& connection : connections_)
    if (connection->fd() == fd) return connection.get();
  return nullptr;
}

WatcherConnection* Endpoint::Typist() {
  for (auto& connection : connections_) {
    if (connection->state == WatcherConnection::State::Attached &&
        connection->role == Role::Typing)
      return connection.get();
  }
  return nullptr;
}

std::string Endpoint::NextKey(bool service) {
  if (service) Service();
  if (keys_.empty()) return "";
  const uint16_t code = keys_.front();
  keys_.pop_front();
  return KeyOfCode(code);
}

void Endpoint::Draw(const ScreenModel& screen) {
  for (auto& connection : connections_) {
    if (connection->state != WatcherConnection::State::Attached) continue;
    // One update in flight at a time: a watcher that reads slowly gets
    // fewer, larger updates, and the door never queues without bound.
    if (!connection->Flush()) {
      Drop(*connection);
      continue;
    }
    // A watcher last sent generation 7 that still has output queued is passed over at 8 and 9;
    // once drained at 10, it gets one update covering all three.
    if (!connection->HasOutput() && connection->sentGeneration != screen.generation()) {
      // Set even when EncodeUpdate gives nothing, so an unchanged generation is not compared again
      // at the next Draw.
      connection->sentGeneration = screen.generation();
      if (auto update = EncodeUpdate(connection->sent, screen))
        connection->Send(update->type, update->payload);
    }
    if (!connection->Flush()) {
      Drop(*connection);
      continue;
    }
    // What the socket did not take is left to Service, which EPOLLOUT now wakes.
    UpdateInterest(*connection);
  }
  SweepDropped();
}

// Queued only; the next Draw flushes it ahead of any screen update.
void Endpoint::Beep() {
  for (auto& connection : connections_)
    if (connection->state == WatcherConnection::State::Attached)
      connection->Send(MessageType::Beep, "");
}

void Endpoint::Close(const ScreenModel& last, std::string_view reason) {
  // Takes in what is waiting first, so a watcher that has just connected can still get the last
  // screen and the reason.
  Service();
  Draw(last);
  for (auto& connection : connections_) {
    if (connection->state != WatcherConnection::State::Attached) continue;
    // Whatever is still queued goes first; a watcher that has stopped
    // reading misses the end.
    connection->Send(MessageType::Bye, EncodeText(reason));
    connection->Flush();
  }
  connections_.clear();
  dropped_.clear();
  if (epoll_ >= 0) close(epoll_);
  // Keeps the destructor from closing a descriptor number that may by then belong to something
  // else.
  epoll_ = -1;
  socket_.Close();
}

}  // namespace door::nodeconsole
