// SIGHUP and SIGPIPE: a peer that went away becomes a lost carrier.
#include <csignal>

#include "serial/link_backend.h"

namespace door {
namespace {

volatile std::sig_atomic_t hangupArrived = 0;

// Only sets the flag: the link reads it at its next operation.
extern "C" void OnHangup(int) { hangupArrived = 1; }

}  // namespace

bool HangupSignalled() { return hangupArrived != 0; }

void ClearHangupSignal() { hangupArrived = 0; }

void SerialInstallSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  struct sigaction hup {};
  hup.sa_handler = OnHangup;
  sigemptyset(&hup.sa_mask);
  hup.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &hup, nullptr);
}

}  // namespace door
