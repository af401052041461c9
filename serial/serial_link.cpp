// The serial operations: open state, carrier rules and the chosen backend.
#include <array>
#include <memory>
#include <utility>

#include "serial/caller_charset.h"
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

enum class LinkMode { Uart, Fossil, Telnet };

LinkMode ModeOf(const LinkSettings& settings) {
  if (settings.telnet) return LinkMode::Telnet;
  return settings.fossil ? LinkMode::Fossil : LinkMode::Uart;
}

std::unique_ptr<LinkBackend> MakeBackend(LinkMode mode) {
  switch (mode) {
    case LinkMode::Fossil: return MakeFossilLink();
    case LinkMode::Telnet: return MakeTelnetLink();
    case LinkMode::Uart: break;
  }
  return MakeUartLink();
}

struct SerialLink {
  LinkState state = LinkState::Closed;
  LinkBackendFactory factory;
  std::unique_ptr<LinkBackend> backend;
  LinkBackend* active = nullptr;
  LinkMode activeMode = LinkMode::Uart;  // the mode the active backend was opened in
  int32_t activeSocket = -1;
  CallerCharset charset;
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

// Opens the backend of the settings' mode, or takes up again the one a
// refresh let go; answer receives a FOSSIL driver's answer.
void OpenLink(const LinkSettings& settings, int16_t& answer) {
  const LinkMode mode = ModeOf(settings);
  link.lastFailure = {};
  // A link let go by a refresh is taken up again by the same backend, which
  // still holds what the call's first open found.
  const bool resume = link.state == LinkState::Suspended && link.active != nullptr &&
                      link.activeMode == mode && link.activeSocket == settings.socket;
  if (!resume) {
    SerialClose();
    link.backend = link.factory ? link.factory(settings) : MakeBackend(mode);
    link.active = link.backend.get();
    link.activeMode = mode;
    link.activeSocket = settings.socket;
    link.charset.Restart();
  }
  answer = 0;
  bool opened = link.active->Open(settings, answer);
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

}  // namespace

int SendStallLimitMs() { return link.stallLimitMs; }

void SerialSetSendStallLimitMs(int ms) { link.stallLimitMs = ms > 0 ? ms : kDefaultStallLimitMs; }

void SerialOpen(int16_t port, int16_t& word, int16_t dataBits, int16_t parity, int32_t speed,
                int16_t flow, int16_t fossil) {
  LinkSettings settings{port, dataBits, parity, speed, flow, fossil != 0};
  int16_t answer = 0;
  OpenLink(settings, answer);
  if (settings.fossil) word = answer;
}

void SerialOpenSocket(int32_t socket) {
  LinkSettings settings;
  settings.telnet = true;
  settings.socket = socket;
  int16_t answer = 0;
  OpenLink(settings, answer);
}

void SerialSetUtf8(bool on) { link.charset.SetUtf8(on); }

bool SerialUtf8() { return link.charset.Utf8(); }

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
  link.charset.Purge();
  if (IsOpen()) link.active->Purge();
}

int16_t SerialWaiting() {
  if (CarrierDown()) {
    CarrierRaise();
    return 0;
  }
  if (!IsOpen()) return 0;
  if (link.charset.HasInput(*link.active)) return 1;
  // Looking for input is where an end of file shows.
  if (!link.active->Carrier()) CarrierRaise();
  return 0;
}

uint8_t SerialRead() {
  uint8_t byte = 0;
  if (IsOpen() && link.charset.ReadByte(*link.active, byte)) return byte;
  return 0;
}

bool SerialLookBeside(int otherFd, bool& otherReady) {
  otherReady = true;
  return IsOpen() && link.charset.Look(*link.active, otherFd, otherReady);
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
  if (!link.active->Write(link.charset.ToWire(text))) CarrierRaise();
}

bool SerialWaitInput(int otherFd, int timeoutMs) {
  if (IsOpen() && link.charset.HasBufferedInput(*link.active)) return true;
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
  link.charset = CallerCharset{};
  ClearHangupSignal();
  CarrierEventReset();
}

}  // namespace door
