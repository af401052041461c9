// What start-up says about a drop-file path it cannot use. A sysop setting
// up a board meets these first: a variable the board never set, a board's
// own placeholder passed on unexpanded ("{dropFilePath}", "undefined"), a
// name of no known format. The error file must say which, since on a node
// without a screen it is the only place the sysop can look.
#pragma once

#include <string>
#include <string_view>

namespace door {

// The placeholders of the configuration's drop-file line and the variables
// that replace them, in the order they are replaced.
struct Placeholder {
  const char* text;
  const char* variable;
};
inline constexpr Placeholder kPlaceholders[] = {
    {"%PCBDRIVE%", "PCBDRIVE"},
    {"%PCBDIR%", "PCBDIR"},
    {"%PCBNODE%", "PCBNODE"},
    {"%WCNODEID%", "WCNODEID"},
};

// True when text looks like a placeholder nobody filled in: "{name}",
// "%NAME%", "$NAME" or "${NAME}", or the whole text "undefined" or "null"
// (what a script's missing value turns into).
bool LooksUnexpanded(std::string_view text);

// How the path came about, when that helps: the line as configured (when
// expanding changed it) and, for each placeholder in it, a variable that is
// not set, empty, or holds an unexpanded placeholder; empty when there is
// nothing to say. lineAsRead is line 1 of the configuration file as read.
std::string DropPathContext(std::string_view lineAsRead, std::string_view path);

// The detail of the configuration error for a path that names no format,
// or one that holds a control character: the path (escaped), what is wrong,
// and the context above.
std::string DropPathProblem(std::string_view lineAsRead, std::string_view path);

}  // namespace door
