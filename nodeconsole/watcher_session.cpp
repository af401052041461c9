// kivo --console N: attached to one node until detached or the door ends.
//
// The door's screen model is kept here from its Screen and Changes
// messages and drawn with the local console's view, so the sysop's terminal
// only ever gets what the view draws of the cells. While the sysop's shell
// runs, the view steps aside, the terminal is put in raw mode and the
// shell's pty is relayed as it is, both ways.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "console/scan_codes.h"
#include "console/screen.h"
#include "console/terminal_view.h"
#include "nodeconsole/console_dir.h"
#include "nodeconsole/door_link.h"
#include "nodeconsole/door_search.h"
#include "nodeconsole/screen_updates.h"
#include "nodeconsole/watcher.h"

namespace door::nodeconsole {

namespace {

// A door answers a Hello at once unless it is in a delay of the shutdown.
constexpr int kAnswerMs = 10000;

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t resized = 0;

extern "C" void OnStop(int signal) { stopSignal = signal; }
extern "C" void OnResize(int) { resized = 1; }

// Set before the view comes up, so that its library installs none of its
// own; no SA_RESTART, so a signal ends the wait at once.
void InstallSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStop;
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(signal, &action, nullptr);
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

TerminalSize SizeOf(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  return {ws.ws_row, ws.ws_col};
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 1000);
      continue;
    }
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

class Session {
 public:
  Session(DoorLink& link, int node, Role role) : link_(link), node_(node), role_(role) {}
  // Watches until the end; returns the line that says why it ended.
  std::string Run();
  bool Start(std::string& problem);
  // True when it ended because the door's messages were not ones.
  bool damaged() const { return damaged_; }

 private:
  enum class Step { GoOn, End };
  Step Handle(const Message& message);
  Step Damaged();
  Step FromDoor();
  Step FromSysop();
  Step ShellKeys();
  void StartShell();
  void EndShell();
  std::string Line(const std::string& what) const {
    return "Node " + std::to_string(node_) + ": " + what;
  }

  DoorLink& link_;
  int node_;
  Role role_;
  ScreenModel model_;
  std::unique_ptr<TerminalView> view_;
  std::unique_ptr<TerminalKeys> keys_;
  bool inShell_ = false;
  // F5s sent and not yet answered by a shell: each lets one ShellStart in.
  int shellKeysSent_ = 0;
  termios shellSaved_{};
  int shellOut_ = -1;
  std::string endLine_;
  bool damaged_ = false;
};

bool Session::Start(std::string& problem) {
  view_ = TerminalView::Open(-1);
  if (view_) keys_ = std::make_unique<TerminalKeys>(view_->TakeKeyFd());
  if (!view_) {
    problem = "the watcher needs a terminal to draw the node on (TERM set, not dumb)";
    return false;
  }
  // The first screen came in with the door's answer.
  while (auto message = link_.Take())
    if (Handle(*message) == Step::End) return true;
  view_->Draw(model_);
  return true;
}

Session::Step Session::Handle(const Message& message) {
  switch (message.type) {
    case MessageType::Screen:
      if (!ApplyScreen(message.payload, model_)) break;
      return Step::GoOn;
    case MessageType::Changes:
      if (!ApplyChanges(message.payload, model_)) break;
      return Step::GoOn;
    case MessageType::Beep:
      if (!message.payload.empty()) break;
      if (view_) view_->Beep();
      return Step::GoOn;
    case MessageType::Bye:
      if (auto reason = DecodeText(message.payload)) {
        endLine_ = Line(ShownReason(*reason) + ".");
        return Step::End;
      }
      break;
    case MessageType::ShellStart:
      // Only the shell this sysop asked for: a door that starts one
      // unasked would have its bytes written raw to the terminal.
      if (inShell_ || role_ != Role::Typing || shellKeysSent_ == 0 || !message.payload.empty())
        break;
      --shellKeysSent_;
      StartShell();
      return Step::GoOn;
    case MessageType::ShellOutput:
      if (!inShell_ || message.payload.empty()) break;
      WriteAll(shellOut_, message.payload);
      return Step::GoOn;
    case MessageType::ShellEnd:
      if (!inShell_ || !message.payload.empty()) break;
      EndShell();
      return Step::GoOn;
    default:
      break;
  }
  return Damaged();
}

Session::Step Session::Damaged() {
  damaged_ = true;
  endLine_ = Line("the door sent a message that is not one; detached.");
  return Step::End;
}

Session::Step Session::FromDoor() {
  const bool open = link_.ReadAvailable();
  while (auto message = link_.Take())
    if (Handle(*message) == Step::End) return Step::End;
  if (link_.damaged()) return Damaged();
  if (!open) {
    endLine_ = Line("the door went away without a word.");
    return Step::End;
  }
  return Step::GoOn;
}

Session::Step Session::FromSysop() {
  while (true) {
    const std::string key = keys_->Poll();
    if (key.empty()) break;
    if (key.size() == 1 && key[0] == kDetachKey) {
      endLine_ = Line("detached; the call goes on.");
      return Step::End;
    }
    if (role_ != Role::Typing) continue;
    const uint16_t code = CodeOfKey(key);
    if (!link_.Send(MessageType::Key, EncodeKey(code))) {
      endLine_ = Line("the door went away without a word.");
      return Step::End;
    }
    if (code == key::kF5) ++shellKeysSent_;
  }
  if (keys_->Fd() < 0) {
    endLine_ = Line("the terminal closed; detached, the call goes on.");
    return Step::End;
  }
  return Step::GoOn;
}

// In the shell every byte the sysop types goes to the shell's pty as it is;
// Ctrl-] still detaches (the door then hangs the shell up).
Session::Step Session::ShellKeys() {
  std::array<char, kMaxShellChunk> chunk;
  const ssize_t n = read(keys_->Fd(), chunk.data(), chunk.size());
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Step::GoOn;
  if (n <= 0) {
    endLine_ = Line("the terminal closed; detached, the call goes on.");
    return Step::End;
  }
  const std::string_view typed(chunk.data(), static_cast<size_t>(n));
  const size_t detach = typed.find(kDetachKey);
  const std::string_view before = typed.substr(0, detach);
  if (!before.empty() && !link_.Send(MessageType::ShellInput, before)) {
    endLine_ = Line("the door went away without a word.");
    return Step::End;
  }
  if (detach != std::string_view::npos) {
    endLine_ = Line("detached; the call goes on.");
    return Step::End;
  }
  return Step::GoOn;
}

void Session::StartShell() {
  view_->Suspend();  // the terminal as it was before the view
  const int tty = keys_->Fd();
  tcgetattr(tty, &shellSaved_);
  termios raw = shellSaved_;
  cfmakeraw(&raw);
  tcsetattr(tty, TCSAFLUSH, &raw);
  shellOut_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  link_.Send(MessageType::Resize, EncodeResize(SizeOf(tty)));
  inShell_ = true;
}

void Session::EndShell() {
  if (!inShell_) return;
  inShell_ = false;
  if (shellOut_ >= 0) close(shellOut_);
  shellOut_ = -1;
  if (keys_->Fd() >= 0) tcsetattr(keys_->Fd(), TCSAFLUSH, &shellSaved_);
  view_->Resume();
  view_->Draw(model_);
}

std::string Session::Run() {
  while (endLine_.empty()) {
    if (stopSignal != 0) {
      endLine_ = Line(stopSignal == SIGHUP ? "the terminal closed; detached, the call goes on."
                                            : "detached; the call goes on.");
      break;
    }
    if (resized != 0 && role_ == Role::Typing && keys_->Fd() >= 0) {
      resized = 0;
      link_.Send(MessageType::Resize, EncodeResize(SizeOf(keys_->Fd())));
    }
    std::array<pollfd, 2> fds{};
    fds[0] = {link_.fd(), POLLIN, 0};
    fds[1] = {keys_->Fd(), POLLIN, 0};
    int timeout = inShell_ ? -1 : keys_->TimeoutMs();
    // The view's note on a small terminal goes at its time, nothing else
    // changing.
    if (const int draw = inShell_ ? -1 : view_->NextDrawMs(); draw >= 0)
      timeout = timeout < 0 ? draw : std::min(timeout, draw);
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && FromDoor() == Step::End) break;
    if (inShell_) {
      if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && ShellKeys() == Step::End) break;
      continue;
    }
    if (FromSysop() == Step::End) break;
    if (view_) view_->Draw(model_);
  }
  if (inShell_) EndShell();
  view_.reset();
  return endLine_;
}

// Connects and says hello; the Attached (or the Refused) that answers.
std::optional<Role> Greet(DoorLink& link, int node, bool viewOnly, std::string& problem) {
  Hello hello;
  hello.mode = viewOnly ? Mode::View : Mode::Type;
  const TerminalSize size = SizeOf(STDIN_FILENO);
  hello.rows = size.rows;
  hello.cols = size.cols;
  if (const char* term = std::getenv("TERM")) hello.term = term;
  Message message;
  const std::string nodeName = "node " + std::to_string(node);
  if (!link.Send(MessageType::Hello, EncodeHello(hello))) {
    problem = nodeName + ": the door went away";
    return std::nullopt;
  }
  for (;;) {
    if (link.Next(message, kAnswerMs) != DoorLink::Status::Message) {
      problem = nodeName + ": the door does not answer";
      return std::nullopt;
    }
    if (message.type == MessageType::Info) continue;
    if (message.type == MessageType::Refused) {
      const std::optional<std::string> reason = DecodeText(message.payload);
      problem = nodeName + ": refused: " + ShownReason(reason.value_or("no reason given"));
      return std::nullopt;
    }
    std::optional<Role> role =
        message.type == MessageType::Attached ? DecodeRole(message.payload) : std::nullopt;
    if (!role) problem = nodeName + ": the door's answer is not one";
    return role;
  }
}

// The places a door of the request may be in: those of the user, or the
// directory of the socket the sysop named.
std::vector<WatchedPlace> PlacesOf(const std::vector<WatchedPlace>& places,
                                   const WatcherRequest& request) {
  if (!request.socket) return places;
  const std::string& path = *request.socket;
  const size_t slash = path.rfind('/');
  return {{slash == 0 ? "/" : path.substr(0, slash), true}};
}

// The request's door, checked: the directory and the door's user. Root
// watching another user's doors (a directory it was given by name) says
// whose before a key of its goes there.
std::optional<DoorLink> ConnectToDoor(const std::vector<WatchedPlace>& userPlaces,
                                      const WatcherRequest& request, int& node,
                                      std::string& problem) {
  const std::vector<WatchedPlace> places = PlacesOf(userPlaces, request);
  std::string refusals;
  const std::vector<CheckedPlace> checked = CheckPlaces(places, refusals);
  WriteAll(STDERR_FILENO, refusals);
  std::string what = request.socket ? *request.socket : "node " + std::to_string(*request.node);
  std::vector<std::pair<DoorLink, FoundSocket>> live;
  std::string seen;  // why doors that are there could not be watched
  for (FoundSocket& found : SocketsIn(checked)) {
    if (request.socket ? found.socket.path != *request.socket : found.socket.node != *request.node)
      continue;
    bool stale = false;
    std::string why;
    std::optional<DoorLink> link = DoorLink::Connect(found.socket.path, found.place->owner, why, stale);
    if (link) live.emplace_back(std::move(*link), std::move(found));
    else if (!stale) seen = why;
  }
  // The sysop who names a directory means its door on the node: the
  // user's other places count only when it has none there.
  if (std::any_of(live.begin(), live.end(), [](const auto& door) { return door.second.place->named; })) {
    std::vector<std::pair<DoorLink, FoundSocket>> named;
    for (auto& door : live)
      if (door.second.place->named) named.emplace_back(std::move(door.first), std::move(door.second));
    live = std::move(named);
  }
  if (live.empty()) {
    if (!seen.empty()) problem = what + ": " + seen;
    else if (!refusals.empty() && checked.empty()) problem = what + ": no place to look for it";
    else problem = what + ": no door is running on it (looked in " + PlacesLookedIn(places) + ")";
    return std::nullopt;
  }
  if (live.size() > 1) {
    problem = what + " has " + std::to_string(live.size()) +
              " doors; name one by its socket: kivo --console SOCKET";
    for (const auto& [link, found] : live) problem += "\n  " + found.socket.path;
    return std::nullopt;
  }
  const CheckedPlace& place = *live.front().second.place;
  if (place.owner != geteuid())
    WriteAll(STDERR_FILENO, "kivo --console: watching the doors of " + UserOf(place.owner) +
                                " in " + place.dir + "\n");
  node = live.front().second.socket.node;
  return std::move(live.front().first);
}

}  // namespace

int WatchNode(const std::vector<WatchedPlace>& places, const WatcherRequest& request) {
  std::string problem;
  int node = 0;
  std::optional<DoorLink> link = ConnectToDoor(places, request, node, problem);
  std::optional<Role> role;
  if (link) role = Greet(*link, node, request.viewOnly, problem);
  if (!role) {
    WriteAll(STDERR_FILENO, "kivo --console: " + problem + "\n");
    return 1;
  }
  InstallSignals();
  Session session(*link, node, *role);
  if (!session.Start(problem)) {
    WriteAll(STDERR_FILENO, "kivo --console: " + problem + "\n");
    return 1;
  }
  const std::string line = session.Run();
  WriteAll(STDOUT_FILENO, line + "\n");
  return session.damaged() ? 1 : 0;
}

}  // namespace door::nodeconsole
