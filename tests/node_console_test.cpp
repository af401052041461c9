// The door's node console endpoint in process: watchers connect to its
// socket as kivo --console does, and the door serves them when it looks
// for keys and draws before a wait, as it does in a call.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "jmblin/input.h"
#include "nodeconsole/console_dir.h"
#include "nodeconsole/door_link.h"
#include "nodeconsole/endpoint_socket.h"
#include "nodeconsole/node_console.h"
#include "nodeconsole/protocol.h"
#include "nodeconsole/screen_updates.h"
#include "nodeconsole/watcher.h"
#include "support/door_test.h"
#include "support/dos_services.h"

namespace door::test {
namespace {

using namespace door::nodeconsole;

// A watcher's end of the socket, speaking the protocol.
class TestWatcher {
 public:
  explicit TestWatcher(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~TestWatcher() { Close(); }
  bool connected() const { return connected_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  void SendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  void Send(MessageType type, std::string_view payload) { SendRaw(Frame(type, payload)); }
  void Hello(Mode mode, uint16_t rows = 25, uint16_t cols = 80, const std::string& term = "xterm") {
    nodeconsole::Hello hello;
    hello.mode = mode;
    hello.rows = rows;
    hello.cols = cols;
    hello.term = term;
    Send(MessageType::Hello, EncodeHello(hello));
  }
  void Key(std::string_view key) { Send(MessageType::Key, EncodeKey(CodeOfKey(key))); }

  // Every message the door has sent so far (the door sends before the test
  // looks: the test and the door take turns in one thread).
  std::vector<Message> Received() {
    std::vector<Message> messages;
    char chunk[65536];
    for (;;) {
      const ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0) closedByDoor_ = true;
      if (n <= 0) break;
      reader_.Feed(std::string_view(chunk, static_cast<size_t>(n)));
    }
    while (auto message = reader_.Next()) messages.push_back(std::move(*message));
    return messages;
  }
  bool closedByDoor() {
    Received();
    return closedByDoor_;
  }

  // The model a watcher keeps from the Screen and Changes it received.
  ScreenModel model;
  std::vector<MessageType> Apply(const std::vector<Message>& messages) {
    std::vector<MessageType> types;
    for (const Message& m : messages) {
      types.push_back(m.type);
      if (m.type == MessageType::Screen) {
        EXPECT_TRUE(ApplyScreen(m.payload, model));
      } else if (m.type == MessageType::Changes) {
        EXPECT_TRUE(ApplyChanges(m.payload, model));
      }
    }
    return types;
  }

 private:
  int fd_;
  bool connected_ = false;
  bool closedByDoor_ = false;
  FrameReader reader_;
};

// The door looks for keys and draws, as one pass of its wait does.
void DoorPass() {
  (void)LocalReadKey();
  LocalRefresh();
}

bool Has(const std::vector<MessageType>& types, MessageType type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

const Message* First(const std::vector<Message>& messages, MessageType type) {
  for (const Message& m : messages)
    if (m.type == type) return &m;
  return nullptr;
}

class NodeConsoleTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    consoleDir_ = (dir() / "console").string();
    setenv("KIVO_CONSOLE_DIR", consoleDir_.c_str(), 1);
    NodeConsoleAllow(true);
    ConsoleUseKeys(nullptr);
  }
  void TearDown() override {
    unsetenv("KIVO_CONSOLE_DIR");
    DoorTest::TearDown();
  }
  std::string SocketPath(int node = 1) const { return NodeSocketPath(consoleDir_, node); }
  // A watcher attached in the mode; its first messages taken.
  std::unique_ptr<TestWatcher> Attached(Mode mode) {
    auto watcher = std::make_unique<TestWatcher>(SocketPath());
    EXPECT_TRUE(watcher->connected());
    watcher->Hello(mode);
    DoorPass();
    watcher->Apply(watcher->Received());
    return watcher;
  }

  std::string consoleDir_;
};

TEST_F(NodeConsoleTest, OpensOnlyWhenAllowedAndRemovesItsSocketWhenClosed) {
  NodeConsoleAllow(false);
  EXPECT_FALSE(NodeConsoleOpen(1));
  EXPECT_FALSE(std::filesystem::exists(consoleDir_));

  NodeConsoleAllow(true);
  ASSERT_TRUE(NodeConsoleOpen(1)) << NodeConsoleProblem();
  EXPECT_EQ(NodeConsolePath(), SocketPath());
  struct stat st {};
  ASSERT_EQ(stat(consoleDir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(lstat(SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Its descriptor is the console's key descriptor: the one wait sees it.
  EXPECT_GE(LocalKeyFd(), 0);

  NodeConsoleClose();
  EXPECT_FALSE(NodeConsoleIsOpen());
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  EXPECT_EQ(LocalKeyFd(), -1);
}

TEST_F(NodeConsoleTest, AListingGetsTheCallAndTheConnectionEnds) {
  ds.nodeNumber = 3;
  ds.userName = "DANA WHITFIELD";
  ds.timeLeftAtStart = 60;
  DoorStartedMinutesAgo(0);
  ds.lastActivity = SteadySeconds();
  clock().AdvanceSeconds(12);
  ASSERT_TRUE(NodeConsoleOpen(3));
  TestWatcher watcher(SocketPath(3));
  watcher.Hello(Mode::List);
  DoorPass();
  const std::vector<Message> messages = watcher.Received();
  ASSERT_EQ(messages.size(), 1u);
  const auto info = DecodeInfo(messages[0].payload);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->node, 3);
  EXPECT_EQ(info->caller, "DANA WHITFIELD");
  EXPECT_EQ(info->minutesLeft, 60);
  EXPECT_EQ(info->secondsIdle, 12u);
  EXPECT_TRUE(watcher.closedByDoor());
}

// A door written for older kits stores the second of the day as the
// caller's activity; on a machine up for days that is long before the door
// started, and the listing shows no idle time rather than days of it.
TEST_F(NodeConsoleTest, AListingTakesASecondOfTheDayAsNoIdleTime) {
  clock().AdvanceSeconds(3 * 86400);
  ds.nodeNumber = 3;
  ds.timeLeftAtStart = 60;
  DoorStartedMinutesAgo(1);
  ds.lastActivity = SecondsOfDay();
  ASSERT_TRUE(NodeConsoleOpen(3));
  TestWatcher watcher(SocketPath(3));
  watcher.Hello(Mode::List);
  DoorPass();
  const std::vector<Message> messages = watcher.Received();
  ASSERT_EQ(messages.size(), 1u);
  const auto info = DecodeInfo(messages[0].payload);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->secondsIdle, 0u);
}

TEST_F(NodeConsoleTest, TheTypistsKeysGoThroughTheInputAndTheSysopKeys) {
  RemoteAnsiCaller();
  ds.timeLeftAtStart = 60;
  DoorStartedMinutesAgo(0);
  ds.timeLeft = 60;
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto typist = Attached(Mode::Type);
  for (const char* key : {"a", "b", "c"}) typist->Key(key);
  typist->Key(std::string{'\0', static_cast<char>(scan::kUp)});  // 5 minutes more
  typist->Key("\r");
  GetInput({.maxLen = 10, .echo = true});
  EXPECT_EQ(ds.lastInput, "abc");
  EXPECT_EQ(ds.timeAdjust, -5);
  // The echo reached the watcher as the model's cells.
  LocalRefresh();
  typist->Apply(typist->Received());
  EXPECT_EQ(typist->model.cells(), LocalScreen().cells());
}

TEST_F(NodeConsoleTest, OneTypistAtATimeAndViewersKeysAreNotTaken) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto typist = Attached(Mode::Type);

  TestWatcher second(SocketPath());
  second.Hello(Mode::Type);
  DoorPass();
  const std::vector<Message> answer = second.Received();
  const Message* refused = First(answer, MessageType::Refused);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(DecodeText(refused->payload),
            "node 1 already has a sysop typing; kivo --console 1 --view watches it");
  EXPECT_TRUE(second.closedByDoor());

  TestWatcher viewer(SocketPath());
  viewer.Hello(Mode::View);
  DoorPass();
  const std::vector<Message> welcome = viewer.Received();
  const Message* attached = First(welcome, MessageType::Attached);
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(DecodeRole(attached->payload), Role::Viewing);
  EXPECT_NE(First(welcome, MessageType::Screen), nullptr);
  viewer.Key("x");
  EXPECT_EQ(LocalReadKey(), "");

  // Once the typist has gone, the next one may type; what it left unread
  // is not typed for it.
  typist->Key("z");
  typist->Close();
  EXPECT_EQ(LocalReadKey(), "");
  auto next = Attached(Mode::Type);
  next->Key("y");
  EXPECT_EQ(LocalReadKey(), "y");
}

TEST_F(NodeConsoleTest, WatchersGetTheScreenWholeThenItsChangesAndTheBeeps) {
  RemoteAnsiCaller();
  LocalWrite("before");
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto watcher = Attached(Mode::View);
  EXPECT_EQ(watcher->model.cells(), LocalScreen().cells());

  LocalGotoXY(10, 20);
  LocalWrite("\x1b[1;33mafter\x1b[0m");
  LocalBeep();
  LocalRefresh();
  const auto types = watcher->Apply(watcher->Received());
  EXPECT_TRUE(Has(types, MessageType::Changes));
  EXPECT_TRUE(Has(types, MessageType::Beep));
  EXPECT_EQ(watcher->model.cells(), LocalScreen().cells());
  EXPECT_EQ(watcher->model.row(), LocalScreen().row());
  EXPECT_EQ(watcher->model.col(), LocalScreen().col());
  // Nothing new, nothing sent.
  LocalRefresh();
  EXPECT_TRUE(watcher->Received().empty());
}

TEST_F(NodeConsoleTest, AWatcherThatStopsReadingNeverHoldsUpTheDoor) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto watcher = Attached(Mode::View);
  // Far more than a socket's buffer holds, were every change queued.
  for (int i = 0; i < 20000; ++i) {
    LocalGotoXY(1 + i % 25, 1);
    LocalWrite(std::string(80, static_cast<char>('A' + i % 26)));
    DoorPass();
  }
  // Once it reads again it catches up with the door.
  for (int i = 0; i < 100 && watcher->model.cells() != LocalScreen().cells(); ++i) {
    watcher->Apply(watcher->Received());
    DoorPass();
  }
  EXPECT_EQ(watcher->model.cells(), LocalScreen().cells());
}

TEST_F(NodeConsoleTest, DamagedMessagesEndThatConnectionOnly) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto typist = Attached(Mode::Type);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"garbage for a Hello", std::string("\xff\xfe garbage", 10)},
      {"a Hello cut short", Frame(MessageType::Hello, "NCON")},
      {"a door's message", Frame(MessageType::Screen, "")},
  };
  for (const auto& c : cases) {
    TestWatcher bad(SocketPath());
    bad.SendRaw(c.bytes);
    DoorPass();
    EXPECT_TRUE(bad.closedByDoor()) << c.what;
  }
  // Damage after the Hello: a bad key, then a second Hello.
  for (const std::string& bytes : {Frame(MessageType::Key, "x"), Frame(MessageType::Hello, "")}) {
    auto viewer = Attached(Mode::View);
    viewer->SendRaw(bytes);
    DoorPass();
    EXPECT_TRUE(viewer->closedByDoor());
  }
  typist->Key("k");
  EXPECT_EQ(LocalReadKey(), "k");
}

TEST_F(NodeConsoleTest, AtTheLimitTheOldestSilentConnectionMakesRoom) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto typist = Attached(Mode::Type);
  std::vector<std::unique_ptr<TestWatcher>> silent;
  for (int i = 0; i < 7; ++i) {
    silent.push_back(std::make_unique<TestWatcher>(SocketPath()));
    DoorPass();
  }
  TestWatcher late(SocketPath());
  late.Hello(Mode::View);
  DoorPass();
  DoorPass();
  EXPECT_TRUE(silent[0]->closedByDoor());
  EXPECT_FALSE(silent[1]->closedByDoor());
  EXPECT_NE(First(late.Received(), MessageType::Attached), nullptr);
  EXPECT_FALSE(typist->closedByDoor());
}

TEST_F(NodeConsoleTest, TheEndSendsTheLastScreenAndTheFirstReason) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto watcher = Attached(Mode::View);
  LocalWrite("Thank you");
  NodeConsoleEnding("the caller hung up");
  NodeConsoleEnding("the door ended");
  NodeConsoleClose();
  const std::vector<Message> messages = watcher->Received();
  watcher->Apply(messages);
  EXPECT_EQ(watcher->model.cells(), LocalScreen().cells());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().type, MessageType::Bye);
  EXPECT_EQ(DecodeText(messages.back().payload), "the caller hung up");
  EXPECT_TRUE(watcher->closedByDoor());
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

class NodeConsoleShellTest : public NodeConsoleTest {
 protected:
  // A program for the shell key: a script in the test's directory.
  std::string Script(const std::string& name, const std::string& body) {
    WriteFile(name, "#!/bin/sh\n" + body);
    const std::string path = (dir() / name).string();
    chmod(path.c_str(), 0700);
    return path;
  }
  static std::string ShellOutput(const std::vector<Message>& messages) {
    std::string out;
    for (const Message& m : messages)
      if (m.type == MessageType::ShellOutput) out += m.payload;
    return out;
  }
};

TEST_F(NodeConsoleShellTest, WithoutATypistThereIsNobodyToRunItFor) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto viewer = Attached(Mode::View);
  const std::string mark = (dir() / "ran").string();
  EXPECT_EQ(ConsoleRunShell(Script("shell", "touch " + mark + "\n"), nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(mark));
  EXPECT_FALSE(Has(viewer->Apply(viewer->Received()), MessageType::ShellStart));
}

TEST_F(NodeConsoleShellTest, RunsOnAPtyOfTheWatchersSizeBothWays) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  TestWatcher typist(SocketPath());
  typist.Hello(Mode::Type, 30, 100, "xterm-test");
  DoorPass();
  typist.Received();
  // Typed for the shell before it has started: it reads it once it runs.
  typist.Send(MessageType::ShellInput, "hello\n");
  const std::string program = Script("shell",
                                     "read line\n"
                                     "echo \"got $line on $TERM at $(stty size)\"\n"
                                     "sleep 1.2\n");
  int watched = 0;
  EXPECT_EQ(ConsoleRunShell(program, [&watched] { ++watched; }), 0);
  const std::vector<Message> messages = typist.Received();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().type, MessageType::ShellStart);
  EXPECT_EQ(messages.back().type, MessageType::ShellEnd);
  EXPECT_NE(ShellOutput(messages).find("got hello on xterm-test at 30 100"), std::string::npos)
      << ShellOutput(messages);
  EXPECT_GE(watched, 1);
  // The watcher is still attached and typing.
  typist.Key("q");
  EXPECT_EQ(LocalReadKey(), "q");
}

TEST_F(NodeConsoleShellTest, AWatcherThatGoesHangsTheShellUp) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto typist = Attached(Mode::Type);
  const std::string mark = (dir() / "outlived").string();
  const std::string program = Script("shell", "sleep 20\ntouch " + mark + "\n");
  typist->Close();
  EXPECT_EQ(ConsoleRunShell(program, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(mark));
}

// A termination signal while the watcher's shell runs: the watcher's
// terminal gets the line, the shell is hung up 3 s later and killed 2 s
// after that when it stays, and the relay goes on without the watcher
// reading any of it meanwhile (the second shell floods its terminal).
TEST_F(NodeConsoleShellTest, ATerminationSignalTellsTheWatcherAndEndsTheShell) {
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a shell that ends on SIGHUP", "sleep 1\necho graced\nsleep 20\n"},
      {"a flooding shell that ignores SIGHUP",
       "trap '' HUP\nsleep 1\necho graced\ntimeout 20 yes flood\n"},
  };
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto typist = Attached(Mode::Type);
  for (const auto& c : cases) {
    const std::string mark = (dir() / "outlived").string();
    const std::string program = Script("shell", c.body + "touch " + mark + "\n");
    EXPECT_EQ(ConsoleRunShell(program, nullptr, [] { return SIGTERM; }), 0) << c.what;
    // Only now does the watcher read.
    std::vector<Message> messages;
    for (int i = 0; i < 2000 && (messages.empty() || messages.back().type != MessageType::ShellEnd);
         ++i) {
      const std::vector<Message> more = typist->Received();
      messages.insert(messages.end(), more.begin(), more.end());
      DoorPass();
      if (more.empty()) usleep(1000);
    }
    ASSERT_FALSE(messages.empty()) << c.what;
    EXPECT_EQ(messages.front().type, MessageType::ShellStart) << c.what;
    EXPECT_EQ(messages.back().type, MessageType::ShellEnd) << c.what;
    const std::string output = ShellOutput(messages);
    EXPECT_TRUE(output.starts_with(ShellStop::Notice(SIGTERM))) << c.what << ": " << output.substr(0, 200);
    EXPECT_NE(output.find("graced"), std::string::npos) << c.what;
    EXPECT_FALSE(std::filesystem::exists(mark)) << c.what;
  }
  // The watcher is still attached and typing.
  typist->Key("q");
  EXPECT_EQ(LocalReadKey(), "q");
}

TEST_F(NodeConsoleShellTest, AProgramThatCannotStartSaysWhy) {
  ASSERT_TRUE(NodeConsoleOpen(1));
  auto typist = Attached(Mode::Type);
  EXPECT_EQ(ConsoleRunShell((dir() / "no-such-shell").string(), nullptr), ENOENT);
  EXPECT_FALSE(Has(typist->Apply(typist->Received()), MessageType::ShellStart));
}

// The directory and the socket, without a door around them.
class NodeConsoleDirectoryTest : public DoorTest {};

TEST_F(NodeConsoleDirectoryTest, OnlyTheUsersOwnClosedDirectoryIsUsed) {
  const std::string base = dir().string();
  mkdir((base + "/open").c_str(), 0700);
  chmod((base + "/open").c_str(), 0750);
  mkdir((base + "/target").c_str(), 0700);
  symlink((base + "/target").c_str(), (base + "/link").c_str());
  WriteFile("file", "");
  const struct {
    std::string dir;
    bool create;
    bool ok;
  } cases[] = {
      {base + "/made", true, true},
      {base + "/missing", false, false},
      {base + "/target", false, true},
      {base + "/open", false, false},
      {base + "/link", false, false},
      {base + "/file", false, false},
      {base + "/" + std::string(100, 'd'), true, false},  // its sockets' names would not fit
      {"", true, false},
  };
  for (const auto& c : cases) {
    const std::string problem = CheckDirectory(c.dir, c.create, geteuid());
    EXPECT_EQ(problem.empty(), c.ok) << c.dir << ": " << problem;
  }
  EXPECT_NE(CheckDirectory(base + "/target", false, geteuid() + 1), "");
  EXPECT_EQ(CheckDirectory(base + "/target", false, std::nullopt), "");
}

// Where the watcher looks: only its own user's closed directory, unless
// the sysop named the directory and the watcher is root.
TEST_F(NodeConsoleDirectoryTest, TheWatcherTrustsOnlyItsOwnClosedDirectoryUnlessRootNamedIt) {
  const std::string base = dir().string();
  mkdir((base + "/own").c_str(), 0700);
  mkdir((base + "/open").c_str(), 0700);
  chmod((base + "/open").c_str(), 0755);
  mkdir((base + "/target").c_str(), 0700);
  symlink((base + "/target").c_str(), (base + "/link").c_str());
  mkdir((base + "/other").c_str(), 0700);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((base + "/other").c_str(), 65534, 65534), 0);
  }
  const struct {
    std::string dir;
    bool named;
    bool ok;
    const char* why;
  } cases[] = {
      {base + "/own", false, true, ""},
      {base + "/own", true, true, ""},
      {base + "/open", true, false, "is open to others (mode 0755"},
      {base + "/link", true, false, "it is not a directory"},
      {base + "/other", false, !root, "it is owned by uid 65534"},
      {base + "/other", true, true, ""},
  };
  for (const auto& c : cases) {
    uid_t owner = 12345;
    bool missing = true;
    const std::string problem = CheckWatchedDirectory(c.dir, c.named, owner, missing);
    EXPECT_FALSE(missing) << c.dir;
    EXPECT_EQ(problem.empty(), c.ok) << c.dir << (c.named ? " named: " : ": ") << problem;
    if (c.ok) {
      EXPECT_EQ(owner, root && c.dir.ends_with("other") ? 65534u : geteuid()) << c.dir;
    } else {
      EXPECT_NE(problem.find("refused " + c.dir + ": "), std::string::npos) << problem;
      EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
    }
  }
  uid_t owner = 0;
  bool missing = false;
  EXPECT_NE(CheckWatchedDirectory(base + "/missing", false, owner, missing), "");
  EXPECT_TRUE(missing);
}

TEST_F(NodeConsoleDirectoryTest, TheWatchersCommandLineTakesANodeOrASocket) {
  const struct {
    std::vector<std::string> words;
    std::optional<int> node;
    std::optional<std::string> socket;
    bool view;
    bool ok;
  } cases[] = {
      {{}, std::nullopt, std::nullopt, false, true},
      {{"7"}, 7, std::nullopt, false, true},
      {{"7", "--view"}, 7, std::nullopt, true, true},
      {{"/tmp/kivo-0/node1-4242.sock"}, std::nullopt, "/tmp/kivo-0/node1-4242.sock", false, true},
      {{"--view", "./node3.sock"}, std::nullopt, "./node3.sock", true, true},
      {{"/tmp/kivo-0/other.sock"}, std::nullopt, std::nullopt, false, false},
      {{"node1.sock"}, std::nullopt, std::nullopt, false, false},  // a path has a slash
      {{"1", "./node1.sock"}, 1, std::nullopt, false, false},
      {{"--view"}, std::nullopt, std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"kivo", "--console"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    std::string problem;
    const auto request = WatcherRequestOf(static_cast<int>(argv.size()), argv.data(), problem);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(problem.empty(), c.ok) << words.back() << ": " << problem;
    if (!c.ok) continue;
    EXPECT_EQ(request->node, c.node) << words.back();
    EXPECT_EQ(request->socket, c.socket) << words.back();
    EXPECT_EQ(request->viewOnly, c.view) << words.back();
  }
}

TEST_F(NodeConsoleDirectoryTest, SocketNamesGiveTheirNodes) {
  const struct {
    const char* name;
    std::optional<int> node;
  } cases[] = {
      {"node1.sock", 1},   {"node65535.sock", 65535}, {"node65536.sock", std::nullopt},
      {"node01.sock", std::nullopt}, {"node.sock", std::nullopt}, {"node1.sock~", std::nullopt},
      {"nodex.sock", std::nullopt},  {"node1", std::nullopt},
      // A second door on the node: its pid after a dash.
      {"node1-4242.sock", 1}, {"node7-1.sock", 7}, {"node1-.sock", std::nullopt},
      {"node1-042.sock", std::nullopt}, {"node1-4x.sock", std::nullopt},
      {"node-42.sock", std::nullopt}, {"node1-2-3.sock", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NodeOfSocketName(c.name), c.node) << c.name;
}

// A socket bound at path, listening (its descriptor returned) or, as one
// whose door was killed, closed (-1).
int BoundSocket(const std::string& path, bool listening) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  if (listening) {
    EXPECT_EQ(listen(fd, 4), 0) << path;
    return fd;
  }
  close(fd);
  return -1;
}

// Killed second doors leave their companions behind; the node's next door
// removes its own node's dead ones and nothing else.
TEST_F(NodeConsoleDirectoryTest, ADoorRemovesItsNodesDeadCompanionsOnly) {
  const std::string base = dir().string();
  const int live = BoundSocket(NodeSocketPath(base, 5, 4101), true);
  BoundSocket(NodeSocketPath(base, 5, 4102), false);
  BoundSocket(NodeSocketPath(base, 6, 4103), false);
  BoundSocket(base + "/node5.sock~", false);
  WriteFile("node5-4104.sock", "not a socket");
  // A link by a companion's name to a dead socket elsewhere: not a socket.
  mkdir((base + "/elsewhere").c_str(), 0700);
  BoundSocket(base + "/elsewhere/dead.sock", false);
  symlink((base + "/elsewhere/dead.sock").c_str(), NodeSocketPath(base, 5, 4105).c_str());

  std::string problem;
  EndpointSocket endpoint = EndpointSocket::Listen(base, 5, problem);
  ASSERT_GE(endpoint.fd(), 0) << problem;
  EXPECT_EQ(endpoint.path(), NodeSocketPath(base, 5));
  EXPECT_FALSE(std::filesystem::exists(NodeSocketPath(base, 5, 4102)));
  for (const std::string& kept :
       {NodeSocketPath(base, 5, 4101), NodeSocketPath(base, 6, 4103), base + "/node5.sock~",
        NodeSocketPath(base, 5, 4104), NodeSocketPath(base, 5, 4105), base + "/elsewhere/dead.sock"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(kept))) << kept;
  EXPECT_EQ(ReadFile("node5-4104.sock"), "not a socket");
  // A watcher that read the directory before the removal passes over the
  // socket quietly, as it does a dead one.
  for (const std::string& gone : {NodeSocketPath(base, 5, 4102), NodeSocketPath(base, 6, 4103)}) {
    bool stale = false;
    EXPECT_FALSE(DoorLink::Connect(gone, geteuid(), problem, stale).has_value()) << gone;
    EXPECT_TRUE(stale) << gone << ": " << problem;
  }
  close(live);
}

TEST_F(NodeConsoleDirectoryTest, AStaleSocketIsReplacedALiveOneGetsACompanionAFileIsLeftAlone) {
  const std::string base = dir().string();
  std::string problem;
  // A socket whose door was killed: its name stays, nobody listens.
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  NodeSocketPath(base, 2).copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);
  EndpointSocket replacing = EndpointSocket::Listen(base, 2, problem);
  EXPECT_GE(replacing.fd(), 0) << problem;

  // A second door on the node takes a name of its own beside the live one.
  EndpointSocket second = EndpointSocket::Listen(base, 2, problem);
  EXPECT_GE(second.fd(), 0) << problem;
  EXPECT_EQ(second.path(), NodeSocketPath(base, 2, getpid()));
  EXPECT_EQ(replacing.path(), NodeSocketPath(base, 2));
  const std::vector<NodeSocket> listed = NodeSocketsIn(base);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].node, 2);
  EXPECT_EQ(listed[1].node, 2);
  // That name is taken too (the same process again): nothing more.
  EndpointSocket third = EndpointSocket::Listen(base, 2, problem);
  EXPECT_LT(third.fd(), 0);
  EXPECT_NE(problem.find("another door is on " + NodeSocketPath(base, 2, getpid())),
            std::string::npos) << problem;

  WriteFile("node3.sock", "mine");
  EndpointSocket onFile = EndpointSocket::Listen(base, 3, problem);
  EXPECT_LT(onFile.fd(), 0);
  EXPECT_EQ(ReadFile("node3.sock"), "mine");
}

// Two doors on one node, one of them too busy to take a connection: its
// line in the listing names its socket, so the sysop knows which one it is.
TEST_F(NodeConsoleDirectoryTest, ABusyDoorsLineInTheListingNamesItsSocket) {
  const std::string base = dir().string() + "/consoles";
  ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
  const std::string path = NodeSocketPath(base, 5, 4242);
  const int busy = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(busy, 0), 0);
  // Connections nobody accepts fill its queue, as a door held in a shell.
  std::vector<int> waiting;
  for (int i = 0; i < 8; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    waiting.push_back(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
  }
  ASSERT_EQ(errno, EAGAIN);
  std::string out, err;
  ListNodes({{base, true}}, out, err);
  EXPECT_NE(out.find("busy"), std::string::npos) << out;
  EXPECT_NE(out.find(path), std::string::npos) << out;
  for (int fd : waiting) close(fd);
  close(busy);
}

}  // namespace
}  // namespace door::test
