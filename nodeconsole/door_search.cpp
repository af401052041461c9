/*
 * Turns the candidate directories into a list of sockets to try: CheckPlaces drops the absent and
 * the refused ones, and SocketsIn lists the sockets of those that passed.
 */
#include "nodeconsole/door_search.h"

namespace door::nodeconsole {

std::vector<CheckedPlace> CheckPlaces(const std::vector<WatchedPlace>& places, std::string& problems) {
  std::vector<CheckedPlace> checked;
  for (const WatchedPlace& place : places) {
    uid_t owner = 0;
    bool missing = false;
    const std::string problem = CheckWatchedDirectory(place.dir, place.named, owner, missing);
    // Tested before problem, so an absent directory adds no line.
    if (missing) continue;
    if (!problem.empty()) {
      problems += "kivo --console: " + problem + "\n";
      continue;
    }
    checked.push_back({place.dir, owner, place.named});
  }
  return checked;
}

std::string PlacesLookedIn(const std::vector<WatchedPlace>& places) {
  std::string text;
  for (size_t i = 0; i < places.size(); ++i) {
    if (i > 0) text += i + 1 == places.size() ? " and " : ", ";
    text += places[i].dir;
  }
  return text;
}

std::vector<FoundSocket> SocketsIn(const std::vector<CheckedPlace>& places) {
  std::vector<FoundSocket> found;
  for (const CheckedPlace& place : places)
    for (NodeSocket& socket : NodeSocketsIn(place.dir)) found.push_back({std::move(socket), &place});
  return found;
}

}  // namespace door::nodeconsole
