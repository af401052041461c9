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

}  // namespace door
