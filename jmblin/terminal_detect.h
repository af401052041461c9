#pragma once
namespace door {
// Probes the caller's terminal for ANSI (and RIP when ripProbe is set).
void DetectTerminal();
}  // namespace door
