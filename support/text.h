// Small text rules shared by the whole door. Case changes touch the letters
// a-z and A-Z only, never the PC's high characters, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace door {

std::string UpperCased(std::string_view text);
void UpperCaseInPlace(std::string& text);
void LowerCaseInPlace(std::string& text);
// Blanks (spaces) removed at both ends, or at the start only.
std::string BlanksTrimmed(std::string_view text);
std::string LeadingBlanksRemoved(std::string_view text);
// A text made fit for one line of a log: every control character (0-31 and
// 127: ESC, CR, LF, NUL, ...) becomes a blank, so a text from outside (a
// caller's name, a drop-file field) can neither start a forged line nor
// send escape sequences to whoever views the log. The PC's characters from
// 128 up are kept.
std::string LogSafe(std::string_view text);
// True when the text holds a control character (0-31 or 127).
bool HoldsControlCharacter(std::string_view text);
// A text shown as read where it may hold control characters: each of them
// written as \xNN (two lower-case hex digits), every other byte as it is.
std::string ControlsEscaped(std::string_view text);

}  // namespace door
