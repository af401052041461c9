// A descriptor that a termination signal makes readable, so that the door's
// waits end the moment the signal arrives.
//
// A signal handler can only set a flag; a wait already in poll() is woken by
// it (EINTR), but one about to start is not, and the flag alone is read only
// after the wait's time is up. Every wait polls this descriptor beside its
// own, and the handler makes it readable: whenever the signal comes (before
// the wait or during it) the wait returns at once. It stays readable until
// cleared, so every later wait of the ending call returns at once too.
#pragma once

namespace door {

// Makes the descriptor (once; later calls keep it). False when the system
// has none to give: the waits then run their full time, as before.
bool SignalWakeOpen();
// The descriptor to poll for reading, -1 before SignalWakeOpen.
int SignalWakeFd();
// Makes the descriptor readable. Async-signal-safe: for the handler.
void SignalWakeRaise();
// True while the descriptor is readable (a raise not yet cleared).
bool SignalWakeRaised();
// Makes it unreadable again (the program-start state of a reset link).
void SignalWakeClear();

}  // namespace door
