#pragma once
namespace door {
// Probes the caller's terminal for ANSI (and RIP when ripProbe is set); a
// terminal that answers ANSI is then probed for UTF-8 when utf8Detect is
// set (/UA, jmblin/utf8_probe.h).
void DetectTerminal();
}  // namespace door
