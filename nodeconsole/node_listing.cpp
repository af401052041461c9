// kivo --console without a node: one line for every node whose door answers.
#include <dirent.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

#include "nodeconsole/console_dir.h"
#include "nodeconsole/door_link.h"
#include "nodeconsole/watcher.h"

namespace door::nodeconsole {

namespace {

// A door answers at once unless it is in a delay or a shell; one that does
// not answer within this is listed as busy.
constexpr int kAnswerMs = 2000;
constexpr size_t kNameColumns = 30;

std::vector<int> NodesIn(const std::string& dir) {
  std::vector<int> nodes;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return nodes;
  while (dirent* entry = readdir(d))
    if (auto node = NodeOfSocketName(entry->d_name)) nodes.push_back(*node);
  closedir(d);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

bool Utf8Terminal() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::string Padded(const std::string& name, bool utf8) {
  const std::string cut = name.substr(0, kNameColumns);
  return ShownName(cut, utf8) + std::string(kNameColumns - cut.size(), ' ');
}

std::string Row(int node, const std::string& rest) {
  char number[16];
  std::snprintf(number, sizeof number, "%4d  ", node);
  return number + rest + "\n";
}

// The node's line, or "" for a socket nobody listens on any more.
std::string NodeLine(const std::string& dir, int node, uid_t owner, bool utf8) {
  std::string problem;
  bool stale = false;
  std::optional<DoorLink> link = DoorLink::Connect(NodeSocketPath(dir, node), owner, problem, stale);
  if (!link) return stale ? "" : Row(node, "(" + problem + ")");
  Hello hello;
  hello.mode = Mode::List;
  Message message;
  if (!link->Send(MessageType::Hello, EncodeHello(hello), kAnswerMs) ||
      link->Next(message, kAnswerMs) != DoorLink::Status::Message)
    return Row(node, "(busy: no answer)");
  std::optional<NodeInfo> info =
      message.type == MessageType::Info ? DecodeInfo(message.payload) : std::nullopt;
  if (!info) return Row(node, "(no node console answer)");
  char numbers[40];
  std::snprintf(numbers, sizeof numbers, "  %12d  %12u", info->minutesLeft, info->secondsIdle);
  return Row(node, Padded(info->caller, utf8) + numbers);
}

}  // namespace

int ListNodes(const std::string& dir, bool named, std::string& out, std::string& err) {
  uid_t owner = 0;
  bool missing = false;
  const std::string problem = CheckWatchedDirectory(dir, named, owner, missing);
  if (!problem.empty()) {
    // A directory that was never made just means no door has run here.
    if (missing) {
      out += "No node has a console here (" + dir + " is not there).\n";
      return 0;
    }
    err += "kivo --console: " + problem + "\n";
    return 1;
  }
  if (owner != geteuid())
    err += "kivo --console: listing the doors of " + UserOf(owner) + " in " + dir + "\n";
  const bool utf8 = Utf8Terminal();
  std::string lines;
  for (int node : NodesIn(dir)) lines += NodeLine(dir, node, owner, utf8);
  if (lines.empty()) {
    out += "No node has a console here (" + dir + ").\n";
    return 0;
  }
  out += "node  " + Padded("caller", false) + "  minutes left  seconds idle\n" + lines;
  return 0;
}

}  // namespace door::nodeconsole
