#include <cstdint>
#include <string_view>

#include "getsys/drop_files.h"

namespace door {

namespace {

// How a selection row tests the end of the path.
enum class Test : uint8_t {
  EndsWith,      // the last characters are the name
  EndContains,   // the name occurs within the last `window` characters
};

struct SelectionRow {
  Test test;
  std::string_view name;
  size_t window;  // EndContains only
  int16_t dropFileType;
};

// In this order; the first row that holds wins, so PCBOARD.SYS is taken
// before a USERS.SYS test could see it.
//
// The DORINFOx.DEF row looks for "DORINFO" near the end rather than for one
// exact name, because the x is the node: DORINFO1.DEF, and on a file system
// without the 8.3 limit DORINFO12.DEF, whose "DORINFO" starts 13 characters
// from the end. A path shorter than the window is searched whole.
constexpr SelectionRow kSelection[] = {
    {Test::EndsWith, "PCBOARD.SYS", 0, 1},
    {Test::EndsWith, "USERS.SYS", 0, 2},
    {Test::EndsWith, "DOOR.SYS", 0, 3},
    {Test::EndsWith, "CALLINFO.BBS", 0, 4},
    {Test::EndContains, "DORINFO", 13, 6},
    {Test::EndsWith, "SFDOORS.DAT", 0, 7},
    {Test::EndsWith, "USERINFO.DAT", 0, 8},
    {Test::EndsWith, "GTUSER.BBS", 0, 9},
    {Test::EndsWith, "TRIBBS.SYS", 0, 10},
};

bool Holds(const SelectionRow& row, std::string_view path) {
  switch (row.test) {
    case Test::EndsWith:
      return path.ends_with(row.name);
    case Test::EndContains: {
      const size_t from = path.size() > row.window ? path.size() - row.window : 0;
      return path.substr(from).find(row.name) != std::string_view::npos;
    }
  }
  return false;
}

}  // namespace

int16_t DropFileTypeForPath(std::string_view upperPath) {
  for (const SelectionRow& row : kSelection)
    if (Holds(row, upperPath)) return row.dropFileType;
  return 0;
}

}  // namespace door
