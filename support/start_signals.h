// The signals that end a door, held back from the program's first
// instruction until the door's own handlers are in place.
//
// A board starts the door on a cooked pty: a caller's Ctrl-C (or a hang-up)
// in the first moments would otherwise take the default action and kill the
// door before it has read its drop file, so the board gets nothing back.
// Held, such a signal waits and reaches the handlers once they are
// installed, and the call then ends the way every lost carrier does.
#pragma once

namespace door {

// Blocks SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ and remembers
// the signal mask the program was started with. main calls it first.
void HoldStartSignals();

// Puts back the mask the program was started with, so a signal held
// meanwhile is delivered now, to whatever handles it by then. Call it once
// the handlers are installed, or where the program takes another road (the
// watcher). Does nothing without a hold, or a second time.
void ReleaseStartSignals();

}  // namespace door
