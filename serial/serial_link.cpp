// The serial operations: open state, carrier rules and the chosen backend.
#include <array>
#include <memory>
#include <utility>

#include "serial/link_backend.h"
#include "support/clock.h"

namespace door {
namespace {

constexpr int kDefaultStallLimitMs = 30000;

// Closed: never opened or closed again (the carrier is not our business).
// Failed: an open was asked for and could not be done; for a remote call
// that is as good as a lost carrier. Suspended: let go by a port refresh,
// the backend still holding what it found at the call's first open.
enum class LinkState { Closed, Open, Suspended, Failed };

struct SerialLink {
  LinkState state = LinkState::Closed;
  LinkBackendFactory factory;
  std::unique_ptr<LinkBackend> backend;
  LinkBackend* active = nullptr;
  bool activeFossil = false;  // the mode the active backend was opened in
  LinkOpenFailure lastFailure;
  int stallLimitMs = kDefaultStallLimitMs;
};

SerialLink link;

bool IsOpen() { return link.state == LinkState::Open && link.active != nullptr; }

// True while the carrier is down on a link that should be up.
bool CarrierDown() {
  if (link.state == LinkState::Failed) return true;
  if (!IsOpen()) return false;
  return HangupSignalled() || !link.active->Carrier();
}

}  // namespace

int SendStallLimitMs() { return link.stallLimitMs; }

void SerialSetSendStallLimitMs(int ms) { link.stallLimitMs = ms > 0 ? ms : kDefaultStallLimitMs; }

void SerialOpen(int16_t port, int16_t& word, int16_t dataBits, int16_t parity, int32_t speed,
                int16_t flow, int16_t fossil) {
  LinkSettings settings{port, dataBits, parity, speed, flow, fossil != 0};
  link.lastFailure = {};
  // A link let go by a refresh is taken up again by the same backend, which
  // still holds what the call's first open found.
  const bool resume = link.state == LinkState::Suspended && link.active != nullptr &&
                      link.activeFossil == settings.fossil;
  if (!resume) {
    SerialClose();
    if (link.factory)
      link.backend = link.factory(settings);
    else
      link.backend = settings.fossil ? MakeFossilLink() : MakeUartLink();
    link.active = link.backend.get();
    link.activeFossil = settings.fossil;
  }
  int16_t answer = 0;
  bool opened = link.active->Open(settings, answer);
  if (settings.fossil) word = answer;
  if (opened) {
    link.state = LinkState::Open;
    return;
  }
  link.lastFailure = link.active->OpenFailure();
  // Puts back what the call's first open found, before the refresh.
  if (resume) link.active->Close();
  link.state = LinkState::Failed;
  link.active = nullptr;
  link.backend.reset();
}

void SerialSuspend() {
  if (!IsOpen()) return;
  link.active->Suspend();
  link.state = LinkState::Suspended;
}

LinkOpenFailure SerialLastOpenFailure() { return link.lastFailure; }

void SerialClose() {
  if (IsOpen() || link.state == LinkState::Suspended) link.active->Close();
  link.state = LinkState::Closed;
  link.active = nullptr;
  link.backend.reset();
}

bool SerialIsOpen() { return IsOpen(); }

void SerialPurge() {
  if (IsOpen()) link.active->Purge();
}

int16_t SerialWaiting() {
  if (CarrierDown()) {
    CarrierRaise();
    return 0;
  }
  if (!IsOpen()) return 0;
  if (link.active->HasInput()) return 1;
  // Looking for input is where an end of file shows.
  if (!link.active->Carrier()) CarrierRaise();
  return 0;
}

uint8_t SerialRead() {
  uint8_t byte = 0;
  if (IsOpen() && link.active->ReadByte(byte)) return byte;
  return 0;
}

int16_t SerialCarrierLost() { return CarrierDown() ? 1 : 0; }

void SerialSetDtr(int16_t on) {
  if (IsOpen()) link.active->SetDtr(on != 0);
}

void SerialSend(std::string_view text) {
  if (text.empty()) return;
  const bool down = link.state == LinkState::Failed ||
                    (IsOpen() && (HangupSignalled() || !link.active->CarrierBeforeSend()));
  if (down) {
    CarrierRaise();
    return;
  }
  if (!IsOpen()) return;
  if (!link.active->Write(text)) CarrierRaise();
}

bool SerialWaitInput(int otherFd, int timeoutMs) {
  if (IsOpen() && link.active->HasBufferedInput()) return true;
  std::array<int, 2> fds{SerialInputFd(), otherFd};
  return TheClock().WaitReadable(fds, timeoutMs);
}

int SerialInputFd() { return IsOpen() ? link.active->InputFd() : -1; }

void SetLinkBackendFactory(LinkBackendFactory factory) { link.factory = std::move(factory); }

void SerialReset() {
  SerialClose();
  link.factory = nullptr;
  link.lastFailure = {};
  link.stallLimitMs = kDefaultStallLimitMs;
  ClearHangupSignal();
  CarrierEventReset();
}

}  // namespace door
