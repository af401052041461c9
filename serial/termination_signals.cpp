// The termination signals: a board hanging up or a sysop stopping the node
// becomes a lost carrier, so the call still ends through the quiet shutdown.
#include <csignal>

#include "serial/link_backend.h"
#include "support/signal_wake.h"
#include "support/start_signals.h"

namespace door {
namespace {

// The first termination signal's number; 0 while none has come.
volatile std::sig_atomic_t terminationArrived = 0;

// Sets the flag, which the link reads at its next operation, and wakes the
// wait the door is in (or about to enter) so that the operation comes now.
extern "C" void OnTermination(int signal) {
  if (terminationArrived == 0) terminationArrived = signal;
  SignalWakeRaise();
}

// SIGHUP: the BBS hung up the terminal it gave us (or, in a local run, the
// sysop's terminal went). SIGTERM: a board sends it after SIGHUP, and a sysop
// stops a node with it. SIGINT and SIGQUIT: a Ctrl-C or Ctrl-\ from a terminal
// that still has signals on, or a kill by hand.
constexpr int kTerminationSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

void Ignore(int signal) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal, &ignore, nullptr);
}

}  // namespace

bool HangupSignalled() { return terminationArrived != 0; }

void ClearHangupSignal() {
  terminationArrived = 0;
  SignalWakeClear();
}

bool SerialTerminationSignalled() { return HangupSignalled(); }

int SerialTerminationSignal() { return terminationArrived; }

void SerialInstallSignals() {
  SignalWakeOpen();
  Ignore(SIGPIPE);
  Ignore(SIGXFSZ);

  struct sigaction end {};
  end.sa_handler = OnTermination;
  sigemptyset(&end.sa_mask);
  end.sa_flags = SA_RESTART;
  for (int signal : kTerminationSignals) sigaction(signal, &end, nullptr);
  // A signal that came while main held them is taken now, as a lost carrier.
  ReleaseStartSignals();
}

}  // namespace door
