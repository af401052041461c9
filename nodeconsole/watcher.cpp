// The watcher's command line, and texts made safe to print.
#include "nodeconsole/watcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "console/cp437.h"
#include "console/cp437_utf8.h"
#include "nodeconsole/console_dir.h"
#include "support/start_signals.h"

namespace door::nodeconsole {

namespace {

constexpr std::string_view kUsage = "usage: kivo --console [N | SOCKET] [--view]";

// Short writes are continued and EINTR is retried; on any other failure the rest of the text is
// dropped without a report.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

// There are three outcomes: nothing when the line is not the watcher's, a request with problem
// empty, or a request with problem set, which is then not to be run. For --console 3 4, the 4
// fails the test for an earlier node and has no slash, so it ends in the usage text.
std::optional<WatcherRequest> WatcherRequestOf(int argc, char** argv, std::string& problem) {
  problem.clear();
  if (argc < 2 || std::strcmp(argv[1], "--console") != 0) return std::nullopt;
  WatcherRequest request;
  for (int i = 2; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--view" && !request.viewOnly) {
      request.viewOnly = true;
    } else if (auto node = NodeNumber(word); node && !request.node && !request.socket) {
      request.node = node;
    } else if (word.find('/') != std::string_view::npos && !request.node && !request.socket &&
               NodeOfSocketName(std::string(word.substr(word.rfind('/') + 1)))) {
      // Only the last path component was matched: for /tmp/x/node3.sock that is node3.sock. A bare
      // node3.sock has no slash and does not get here.
      request.socket = std::string(word);
    } else {
      problem = std::string(kUsage) +
                " (N is a node number, 1 to 65535; SOCKET a path to a node<N>.sock or"
                " node<N>-<pid>.sock)";
      return request;
    }
  }
  if (request.viewOnly && !request.node && !request.socket)
    problem = std::string(kUsage) + " (--view needs N or SOCKET)";
  return request;
}

std::string ShownName(const std::string& cp437, bool utf8) {
  std::string out;
  for (char c : cp437) {
    const auto ch = static_cast<uint8_t>(c);
    if (utf8)
      AppendUtf8(Cp437ToUnicode(ch), out);
    else
      out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : Cp437ToAscii(ch);
  }
  return out;
}

std::string ShownReason(const std::string& text) {
  std::string out = text;
  // Where char is signed, bytes from 0x80 up are negative and caught by the first test; where it
  // is unsigned, the second catches them.
  for (char& c : out)
    if (c < 0x20 || c > 0x7E) c = '?';
  return out;
}

std::optional<int> RunWatcherCommand(int argc, char** argv) {
  std::string problem;
  const std::optional<WatcherRequest> request = WatcherRequestOf(argc, argv, problem);
  if (!request) return std::nullopt;
  // The watcher is no door: a Ctrl-C ends it (until its session installs
  // its own handlers), as with any command.
  ReleaseStartSignals();
  if (!problem.empty()) {
    WriteAll(STDERR_FILENO, problem + "\n");
    return 2;
  }
  return RunWatcher(*request);
}

// Without a target this lists the nodes, and the listing is printed even when errors came with it.
int RunWatcher(const WatcherRequest& request) {
  if (!request.node && !request.socket) {
    std::string out, err;
    const int code = ListNodes(WatchedPlaces(), out, err);
    WriteAll(STDOUT_FILENO, out);
    WriteAll(STDERR_FILENO, err);
    return code;
  }
  return WatchNode(WatchedPlaces(), request);
}

}  // namespace door::nodeconsole
