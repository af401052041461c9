/*
 * Keeps one string that every query reads afresh, nothing derived being cached.
 */
#include "support/command_tail.h"

#include <string>
#include <utility>

#include "support/text.h"

namespace door {

namespace {

std::string commandTail;

}  // namespace

void SetCommandTail(std::string tail) { commandTail = std::move(tail); }

std::string CommandTail() { return commandTail; }

std::string UpperCommandLine() { return UpperCased(LeadingBlanksRemoved(commandTail)); }

bool CommandLineSaysLocal() {
  // Before any SetCommandTail the tail is empty and this is false.
  return UpperCommandLine().find("LOCAL") != std::string::npos;
}

}  // namespace door
