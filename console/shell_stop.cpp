/*
 * Look is a small state machine driven by the caller's wait loop: it keeps the first signal and
 * its time, then signalsSent_ goes from 0 to 2 as the deadlines pass. It never sleeps itself.
 */
#include "console/shell_stop.h"

#include <csignal>
#include <chrono>

namespace door {

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock keeps a change of the system time from shifting the deadlines.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    default: return "a termination signal";
  }
}

}  // namespace

std::string ShellStop::Notice(int signal) {
  return std::string("\r\nkivo: the door got ") + SignalName(signal) +
         "; this shell will be hung up in " +
         std::to_string(kHangUpAfterMs / 1000) + " seconds.\r\n";
}

int ShellStop::Look(pid_t group, const std::function<void(std::string_view)>& tell) {
  if (signal_ == 0) {
    // Not asked again once a signal is held, so a second one neither restarts the countdown nor
    // repeats the notice.
    signal_ = check_ ? check_() : 0;
    if (signal_ == 0) return -1;
    since_ = NowMs();
    if (tell) tell(Notice(signal_));
  }
  // A group of 0 or less would be the door's own, or every process.
  if (group <= 0) return -1;
  const int64_t waited = NowMs() - since_;
  if (signalsSent_ == 0 && waited >= kHangUpAfterMs) {
    kill(-group, SIGHUP);
    signalsSent_ = 1;
  }
  if (signalsSent_ == 1 && waited >= kHangUpAfterMs + kKillAfterMs) {
    kill(-group, SIGKILL);
    signalsSent_ = 2;
  }
  if (signalsSent_ == 2) return -1;
  // Both deadlines count from since_: at 1000 ms waited this gives 2000, at 3000 ms, with SIGHUP
  // just sent, again 2000.
  const int64_t next = (signalsSent_ == 0 ? kHangUpAfterMs : kHangUpAfterMs + kKillAfterMs) - waited;
  return static_cast<int>(next < 1 ? 1 : next);
}

}  // namespace door
