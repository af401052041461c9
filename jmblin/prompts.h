// The two continue prompts on row 23.
#pragma once
namespace door {
void PressEnter();
void MorePrompt();
}  // namespace door
