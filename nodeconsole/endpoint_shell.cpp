// The sysop's shell for the typing watcher: the pty's output goes to the
// watcher as ShellOutput, the watcher's ShellInput to the pty, until the
// program ends or the watcher goes (then the pty is hung up, so the shell
// ends too and the door goes on with the call).
//
// As with the shell on the local terminal, the door does nothing else
// meanwhile but run watch about once a second; other watchers and new
// connections wait.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "nodeconsole/endpoint.h"
#include "nodeconsole/pty_child.h"

namespace door::nodeconsole {

namespace {

constexpr int kWatchIntervalMs = 1000;
// The pty is read no further while this much is still queued for the
// watcher: a slow watcher slows the shell down, memory stays bounded.
constexpr size_t kMaxQueuedOutput = 65536;
// How often the program's end is looked for once its pty has closed.
constexpr int kEndPollMs = 20;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Writes what the pty takes now; the rest stays in pending.
void WriteToPty(int master, std::string& pending) {
  while (!pending.empty()) {
    const ssize_t n = write(master, pending.data(), pending.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    pending.erase(0, static_cast<size_t>(n));
  }
}

// Reads the pty's output into the watcher's queue; false at its end (EIO
// once every holder of the pty's other side has closed it).
bool ReadFromPty(int master, WatcherConnection& watcher) {
  std::array<char, kMaxShellChunk> chunk;
  while (watcher.queued() < kMaxQueuedOutput) {
    const ssize_t n = read(master, chunk.data(), chunk.size());
    if (n > 0) {
      watcher.Send(MessageType::ShellOutput, std::string_view(chunk.data(), static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
  }
  return true;
}

// The watcher's keys for the shell and its new sizes; false when it has
// gone or sent what has no place here.
bool TakeShellInput(WatcherConnection& watcher, PtyChild& child, std::string& toPty) {
  std::vector<Message> messages;
  const bool there = watcher.Receive(messages, Endpoint::kMaxReadPerLook);
  for (const Message& message : messages) {
    switch (message.type) {
      case MessageType::ShellInput:
        toPty += message.payload;
        break;
      case MessageType::Resize:
        if (auto size = DecodeResize(message.payload)) {
          watcher.size = *size;
          child.Resize(*size);
          break;
        }
        return false;
      case MessageType::Key:
        break;  // sent before the watcher knew of the shell
      default:
        return false;
    }
  }
  return there;
}

}  // namespace

int Endpoint::RunShell(const std::string& program, const std::function<void()>& watch,
                       const ShellStopCheck& stopping) {
  WatcherConnection* watcher = Typist();
  if (watcher == nullptr) return 0;
  PtyChild child;
  const int error = child.Start(program, watcher->size, watcher->term);
  if (error != 0) return error;
  watcher->Send(MessageType::ShellStart, "");

  std::string toPty;
  bool ptyOpen = true;
  bool watcherThere = true;
  int64_t nextWatch = NowMs() + kWatchIntervalMs;
  ShellStop stop(stopping);
  // The line goes to the watcher beside the shell's output, whatever is
  // queued already (it is sent as far as the watcher reads).
  const auto tell = [watcher](std::string_view line) {
    watcher->Send(MessageType::ShellOutput, line);
  };
  while (watcherThere) {
    const int stopWaitMs = stop.Look(child.group(), tell);
    if (child.Ended()) {
      // What it wrote last is still in the pty.
      if (ptyOpen) ReadFromPty(child.master(), *watcher);
      break;
    }
    std::array<pollfd, 2> fds{};
    short watcherEvents = watcher->HasOutput() ? POLLOUT : 0;
    if (toPty.size() < kMaxQueuedOutput) watcherEvents |= POLLIN;
    fds[0] = {watcher->fd(), watcherEvents, 0};
    short ptyEvents = 0;
    if (watcher->queued() < kMaxQueuedOutput) ptyEvents |= POLLIN;
    if (!toPty.empty()) ptyEvents |= POLLOUT;
    fds[1] = {ptyOpen ? child.master() : -1, ptyEvents, 0};
    // Once the pty has closed, only the program's end is waited for.
    int64_t left = std::max<int64_t>(nextWatch - NowMs(), 0);
    if (stopWaitMs >= 0) left = std::min<int64_t>(left, stopWaitMs);
    poll(fds.data(), fds.size(), ptyOpen ? static_cast<int>(left) : std::min<int>(kEndPollMs, static_cast<int>(left)));

    if (ptyOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
      ptyOpen = ReadFromPty(child.master(), *watcher);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
      watcherThere = TakeShellInput(*watcher, child, toPty);
    if (ptyOpen && !toPty.empty()) WriteToPty(child.master(), toPty);
    watcherThere = watcherThere && watcher->Flush();
    if (NowMs() >= nextWatch) {
      if (watch) watch();
      nextWatch = NowMs() + kWatchIntervalMs;
    }
  }
  child.HangUp();
  if (!watcherThere) {
    Drop(*watcher);
    SweepDropped();
    return 0;
  }
  watcher->Send(MessageType::ShellEnd, "");
  if (!watcher->Flush()) Drop(*watcher);
  SweepDropped();
  return 0;
}

}  // namespace door::nodeconsole
