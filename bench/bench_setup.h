// What the micro-benchmarks share: a door ready for a call, and the bytes of
// the ANSI art streams they feed.
#pragma once

#include <cstddef>
#include <string>

#include "support/test_link.h"

namespace door::bench {

// A fresh door with the in-memory link of a remote ANSI colour caller, a
// headless console, and the sysop's screen display on or off.
TestLink& RemoteAnsiCaller(bool mirror);

// Every demo page, in page order, joined: the door's own art.
const std::string& DemoPages();
// Art as editors make it: a colour change every few characters, block
// characters, cursor moves over blank runs, CR LF line ends; 1 MiB.
const std::string& DenseArt();

// A file of the demo directory, read whole ("" when missing).
std::string DemoFile(const std::string& name);

}  // namespace door::bench
