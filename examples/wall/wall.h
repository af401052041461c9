// The one-liner wall: callers read the latest lines that callers before them
// left and add one of their own. The wall is one file in the door's
// directory, shared by every node of the board.
#pragma once

#include <kivo/door.h>

#include <string>
#include <string_view>
#include <vector>

namespace wall {

inline constexpr const char* kWallFile = "WALL.TXT";
inline constexpr int16_t kMaxLine = 60;      // characters a caller may write
inline constexpr size_t kShownLines = 10;    // lines a caller reads
inline constexpr size_t kKeptLines = 100;    // lines the file keeps
inline constexpr int32_t kAnswerSeconds = 120;

// One line of the wall: who wrote it and what.
struct WallLine {
  std::string name;
  std::string text;
};

// The lines of a wall file, oldest first. A file line is the name, a tab
// and the text, ended by CR LF; a line without a tab is text without name.
std::vector<WallLine> ParseWall(std::string_view file);
// The wall file with line added at the end, the oldest lines dropped beyond
// kKeptLines. Control characters in the name and the text become blanks, so
// no caller can break the file's lines or send escape sequences to the
// callers after them.
std::string WithLineAdded(std::string_view file, const WallLine& line);

door::DoorIdentity Identity();
// One call: the wall, the caller's line, the continue prompt.
void Call();

}  // namespace wall
