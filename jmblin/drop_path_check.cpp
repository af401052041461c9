#include "jmblin/drop_path_check.h"

#include <cstdlib>
#include <vector>

#include "support/text.h"

namespace door {

namespace {

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  return UpperCased(text) == UpperCased(word);
}

// "%NAME%" somewhere in text.
bool HoldsPercentName(std::string_view text) {
  // A "%" that opens no name is passed over and the search goes on at the next one: in "5% %NODE%"
  // the first fails at the blank, the second matches. "%%" has no name and does not count.
  for (size_t open = text.find('%'); open != std::string_view::npos; open = text.find('%', open + 1)) {
    size_t end = open + 1;
    while (end < text.size() && IsNameCharacter(text[end])) ++end;
    if (end > open + 1 && end < text.size() && text[end] == '%') return true;
  }
  return false;
}

// "{name}" somewhere in text.
bool HoldsBracedName(std::string_view text) {
  const size_t open = text.find('{');
  if (open == std::string_view::npos) return false;
  const size_t close = text.find('}', open + 1);
  return close != std::string_view::npos && close > open + 1;
}

// "$NAME" or "${NAME}" somewhere in text.
bool HoldsShellName(std::string_view text) {
  for (size_t at = text.find('$'); at != std::string_view::npos; at = text.find('$', at + 1)) {
    // Digits are name characters too, so "$1" counts; a "$" at the very end does not.
    if (at + 1 < text.size() && (text[at + 1] == '{' || IsNameCharacter(text[at + 1]))) return true;
  }
  return false;
}

// An empty path shows as "".
std::string Shown(std::string_view text) {
  return text.empty() ? std::string("\"\"") : ControlsEscaped(text);
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += "; ";
    out += part;
  }
  return out;
}

// For each placeholder of the line: a variable that is not set, empty, or
// holds an unexpanded placeholder; then a placeholder left in the path.
std::string PlaceholderNotes(std::string_view lineAsRead, std::string_view path) {
  std::vector<std::string> notes;
  // Start-up expands the upper-cased line, so the search here needs the same case to find the same
  // placeholders.
  const std::string configured = UpperCased(lineAsRead);
  bool valueNoted = false;
  for (const Placeholder& p : kPlaceholders) {
    if (configured.find(p.text) == std::string::npos) continue;
    const char* value = std::getenv(p.variable);
    const std::string name(p.variable);
    if (value == nullptr) {
      notes.push_back(name + " is not set");
    } else if (*value == '\0') {
      notes.push_back(name + " is empty");
    } else if (LooksUnexpanded(value)) {
      notes.push_back(name + " is \"" + ControlsEscaped(value) + "\", a placeholder the board did not expand");
      valueNoted = true;
    }
  }
  // A value already reported as unexpanded explains the placeholder in the path, so it is not
  // reported twice.
  if (!valueNoted && LooksUnexpanded(path))
    notes.push_back("the path holds a placeholder nobody expanded");
  return Joined(notes);
}

}  // namespace

bool LooksUnexpanded(std::string_view text) {
  // The two words must be the entire text: a directory named "null" inside a longer path does not
  // match.
  return HoldsBracedName(text) || HoldsPercentName(text) || HoldsShellName(text) ||
         EqualsIgnoringCase(text, "undefined") || EqualsIgnoringCase(text, "null");
}

std::string DropPathContext(std::string_view lineAsRead, std::string_view path) {
  std::vector<std::string> notes;
  // Trimming and upper-casing alone give no note; a path changed by expansion does.
  if (UpperCased(BlanksTrimmed(lineAsRead)) != path)
    notes.push_back("configured as \"" + ControlsEscaped(lineAsRead) + "\"");
  const std::string placeholders = PlaceholderNotes(lineAsRead, path);
  if (!placeholders.empty()) notes.push_back(placeholders);
  return Joined(notes);
}

std::string DropPathProblem(std::string_view lineAsRead, std::string_view path) {
  std::string detail = Shown(path) + ": ";
  std::vector<std::string> context;
  if (HoldsControlCharacter(lineAsRead) || HoldsControlCharacter(path)) {
    detail += "a control character in the drop-file path";
    // The line as read is always shown here: it is the only way to see
    // where the stray character sits.
    context.push_back("line 1 as read \"" + ControlsEscaped(lineAsRead) + "\"");
    const std::string placeholders = PlaceholderNotes(lineAsRead, path);
    if (!placeholders.empty()) context.push_back(placeholders);
  } else {
    detail += "not the name of a drop file the door knows";
    const std::string how = DropPathContext(lineAsRead, path);
    if (!how.empty()) context.push_back(how);
  }
  if (!context.empty()) detail += " (" + Joined(context) + ")";
  return detail;
}

}  // namespace door
