// kivo --console without a node: one line for every door that answers, in
// every place a door of the user may listen, with its socket's path.
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

#include "nodeconsole/console_dir.h"
#include "nodeconsole/door_link.h"
#include "nodeconsole/door_search.h"
#include "nodeconsole/watcher.h"

namespace door::nodeconsole {

namespace {

// A door answers at once unless it is in a delay or a shell; one that does
// not answer within this is listed as busy.
constexpr int kAnswerMs = 2000;
constexpr size_t kNameColumns = 30;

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

// The door's line, or "" for a socket nobody listens on any more.
std::string NodeLine(const FoundSocket& found, bool utf8) {
  const int node = found.socket.node;
  const std::string& path = found.socket.path;
  std::string problem;
  bool stale = false;
  std::optional<DoorLink> link = DoorLink::Connect(path, found.place->owner, problem, stale);
  if (!link) return stale ? "" : Row(node, "(" + problem + ")");
  Hello hello;
  hello.mode = Mode::List;
  Message message;
  if (!link->Send(MessageType::Hello, EncodeHello(hello), kAnswerMs) ||
      link->Next(message, kAnswerMs) != DoorLink::Status::Message)
    return Row(node, Padded("(busy: no answer)", false) + std::string(28, ' ') + "  " + path);
  std::optional<NodeInfo> info =
      message.type == MessageType::Info ? DecodeInfo(message.payload) : std::nullopt;
  if (!info) return Row(node, Padded("(no node console answer)", false) + std::string(28, ' ') + "  " + path);
  char numbers[40];
  std::snprintf(numbers, sizeof numbers, "  %12d  %12u", info->minutesLeft, info->secondsIdle);
  return Row(node, Padded(info->caller, utf8) + numbers + "  " + path);
}

}  // namespace

int ListNodes(const std::vector<WatchedPlace>& places, std::string& out, std::string& err) {
  std::string problems;
  const std::vector<CheckedPlace> checked = CheckPlaces(places, problems);
  err += problems;
  for (const CheckedPlace& place : checked)
    if (place.owner != geteuid())
      err += "kivo --console: listing the doors of " + UserOf(place.owner) + " in " + place.dir + "\n";
  const bool utf8 = Utf8Terminal();
  std::string lines;
  for (const FoundSocket& found : SocketsIn(checked)) lines += NodeLine(found, utf8);
  if (lines.empty()) {
    out += "No node has a console here (looked in " + PlacesLookedIn(places) + ").\n";
  } else {
    out += "node  " + Padded("caller", false) + "  minutes left  seconds idle  socket\n" + lines;
  }
  return problems.empty() ? 0 : 1;
}

}  // namespace door::nodeconsole
