// The watcher's search for doors: every place a door of the user may have
// chosen, each checked by the watcher's rules (console_dir.h) before a
// socket in it is touched.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "nodeconsole/console_dir.h"

namespace door::nodeconsole {

// A place that passed: its doors must run as owner.
struct CheckedPlace {
  std::string dir;
  uid_t owner = 0;
  bool named = false;
};

// The places that may be looked in. A place that is not there is left out
// quietly (no door has run there); a refused one adds a line to problems
// ("kivo --console: refused DIR: ...").
std::vector<CheckedPlace> CheckPlaces(const std::vector<WatchedPlace>& places, std::string& problems);

// The directories looked in, for a line that found nothing: "A, B and C".
std::string PlacesLookedIn(const std::vector<WatchedPlace>& places);

// A found door's socket, in a place that passed.
struct FoundSocket {
  NodeSocket socket;
  const CheckedPlace* place = nullptr;
};
// Every node socket in the places, place by place, each by node number.
std::vector<FoundSocket> SocketsIn(const std::vector<CheckedPlace>& places);

}  // namespace door::nodeconsole
