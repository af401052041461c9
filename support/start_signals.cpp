/*
 * Blocks a set of signals and later restores the saved mask; the held flag pairs the two, so a
 * second hold cannot overwrite the mask the first saved.
 */
#include "support/start_signals.h"

#include <csignal>
#include <initializer_list>

namespace door {

namespace {

bool held = false;
sigset_t maskAtStart;

}  // namespace

void HoldStartSignals() {
  if (held) return;
  sigset_t hold;
  sigemptyset(&hold);
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) sigaddset(&hold, signal);
  if (sigprocmask(SIG_BLOCK, &hold, &maskAtStart) == 0) held = true;
}

void ReleaseStartSignals() {
  if (!held) return;
  held = false;
  sigprocmask(SIG_SETMASK, &maskAtStart, nullptr);
}

}  // namespace door
