// The one-liner wall's call.
#include "wall.h"

#include <algorithm>

using door::Color;
using door::ds;

namespace wall {

namespace {

// The wall's screen: the title, a double line, the latest lines.
void ShowWall(const std::vector<WallLine>& lines) {
  door::ClearScreen();
  door::ColorPrint("{The One-Liner Wall{  `-`  leave a line for the next caller",
                   {.fg = Color::kLightGray, .row = 1, .col = 1, .centre = true, .spans = true});
  door::DrawLine({.row = 2, .col = 1, .length = 79, .style = door::LineStyle::kDouble,
                  .fg = Color::kLightBlue});
  const size_t first = lines.size() > kShownLines ? lines.size() - kShownLines : 0;
  int16_t row = 4;
  if (first == lines.size()) {
    door::ColorPrint("The wall is empty: be the first to write on it.",
                     {.fg = Color::kLightCyan, .row = row, .col = 3});
  }
  // At most ten lines fill rows 4 to 13, which keeps them clear of the prompt Call puts on row 16.
  for (size_t i = first; i < lines.size(); ++i, ++row) {
    // The callers' own words are printed without colour codes: a caller
    // cannot colour (or garble) the wall for the others.
    door::ColorPrint(lines[i].name, {.fg = Color::kYellow, .row = row, .col = 3});
    door::ColorPrint(": " + lines[i].text, {.fg = Color::kWhite});
  }
}

}  // namespace

std::vector<WallLine> ParseWall(std::string_view file) {
  std::vector<WallLine> lines;
  while (!file.empty()) {
    size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    // A last line without LF is taken whole, and the emptied view then ends the loop.
    file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // Only the first tab divides the line; later ones stay in the text.
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos)
      lines.push_back({"", std::string(line)});
    else
      lines.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
  }
  return lines;
}

std::string WithLineAdded(std::string_view file, const WallLine& line) {
  std::vector<WallLine> lines = ParseWall(file);
  lines.push_back({door::LogSafe(line.name), door::LogSafe(line.text)});
  // A full file of 100 lines becomes 101 with the new one, so drop is 1 and the oldest goes.
  const size_t drop = lines.size() > kKeptLines ? lines.size() - kKeptLines : 0;
  std::string out;
  // A line that had no tab is written with one in front; ParseWall then finds an empty name and
  // the same text, so later rewrites leave it alone.
  for (size_t i = drop; i < lines.size(); ++i) out += lines[i].name + "\t" + lines[i].text + "\r\n";
  return out;
}

door::DoorIdentity Identity() {
  return {.name = "One-Liner Wall", .shortName = "WALL", .version = "1.0", .inactivityLimit = 180};
}

void Call() {
  ShowWall(ParseWall(door::ReadSharedFile(kWallFile)));
  // Whatever came in before the prompt (keys typed ahead, a terminal's late
  // answer to the start-up's probe) is not the caller's line.
  door::FlushInput();
  const std::string& answer = door::GetInput({.maxLen = kMaxLine, .timeout = kAnswerSeconds,
                                              .echoFg = Color::kWhite,
                                              .prompt = "`Your line` (ENTER alone leaves none): ",
                                              .promptFg = Color::kLightGray, .promptRow = 16,
                                              .promptCol = 1, .echo = true});
  std::string text(answer);
  // For an answer of blanks alone the search gives npos, and erase then clears the whole string.
  text.erase(0, text.find_first_not_of(' '));
  // A typed -1 counts as no line too, even with blanks before it.
  if (text.empty() || text == "-1") {
    door::ColorPrint("Nothing written. Come back soon!", {.fg = Color::kLightCyan, .newline = true});
  } else {
    const WallLine line{ds.userName, text};
    // The new line joins the contents handed to the lambda, not the list shown before the prompt,
    // which may be two minutes old and lack lines from other nodes.
    door::UpdateSharedFile(kWallFile, [&line](std::string_view file) { return WithLineAdded(file, line); });
    door::ColorPrint("Your line is on the wall, " + ds.firstName + ".",
                     {.fg = Color::kLightGreen, .newline = true});
  }
  door::PressEnter();
}

}  // namespace wall
