// Terminal detection: does the caller's terminal answer ANSI (and RIP)?
#include "jmblin/terminal_detect.h"

#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "jmblin/door_init.h"
#include "jmblin/utf8_probe.h"
#include "serial/serial.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/text.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr int kAnsiAttempts = 2;
// An answer is a few bytes; a caller who keeps sending cannot hold the probe
// (or grow the RIP reply) for ever: past this many bytes the rest is purged.
constexpr int kMaxAnswerBytes = 256;

bool ContainsRip(const std::string& reply) {
  return UpperCased(reply).find("RIP") != std::string::npos;
}

void ProbeRip() {
  SerialPurge();
  ds.ripReply.clear();
  SerialSend(std::string(kEsc) + "[!");
  OpenNodeConsoleWhenDue();
  Delay(1);
  for (int n = 0; n < kMaxAnswerBytes && SerialWaiting() != 0; ++n)
    ds.ripReply += static_cast<char>(SerialRead());
  if (ContainsRip(ds.ripReply)) ds.ripDetected = 1;
}

// One cursor-position probe; true when a "[" came back.
bool ProbeAnsi() {
  SerialPurge();
  SerialSend(std::string(kEsc) + "[6n");
  OpenNodeConsoleWhenDue();
  Delay(2);
  for (int n = 0; n < kMaxAnswerBytes && SerialWaiting() != 0; ++n)
    if (SerialRead() == '[') return true;
  return false;
}

}  // namespace

void DetectTerminal() {
  TrapScope scope(loc::kDetectTerminal);
  if (ds.localMode != 0) {
    ds.ansiDetected = -1;
    return;
  }
  if (ds.ripProbe != 0) {
    ProbeRip();
    CarrierStepBoundary();
  }
  for (int attempt = 0; attempt < kAnsiAttempts; ++attempt) {
    if (ProbeAnsi()) {
      ds.ansiDetected = -1;
      SerialPurge();
      if (ds.utf8Detect == 1) {
        CarrierStepBoundary();
        DetectUtf8();
      }
      return;
    }
    CarrierStepBoundary();
  }
}

}  // namespace door
