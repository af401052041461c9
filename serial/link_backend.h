// The backend interface behind the serial operations, and the backends.
//
// The operations in serial.h keep the open/closed/failed state and the
// carrier-loss rules; a backend only moves bytes and reports its lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "serial/serial.h"

namespace door {

// What SerialOpen asked for.
struct LinkSettings {
  int16_t port = 0;
  int16_t dataBits = 0;
  int16_t parity = 0;
  int32_t speed = 0;  // 0 keeps the speed and line settings as found
  int16_t flow = 0;   // bit 0 XON/XOFF, bit 1 RTS/CTS
  bool fossil = false;
  // Telnet mode: the connected socket the BBS handed over.
  bool telnet = false;
  int32_t socket = -1;
};

class LinkBackend {
 public:
  virtual ~LinkBackend() = default;
  // Opens the link; false when it cannot. In FOSSIL mode answer receives the
  // driver's answer (kFossilSignature when it is there).
  virtual bool Open(const LinkSettings& settings, int16_t& answer) = 0;
  // Puts everything back as found at the first Open. Never drops DTR.
  virtual void Close() = 0;
  // Lets go of the link for a while (the port refresh) but leaves the line
  // with the call's settings; the next Open takes it up again and the final
  // Close still puts back what the first Open found.
  virtual void Suspend() { Close(); }
  // Why the last Open failed: the device and the system's error number
  // (0 when the backend has no reason to give).
  virtual LinkOpenFailure OpenFailure() const { return {}; }
  // True when a received byte waits; never waits itself.
  virtual bool HasInput() = 0;
  // True when a byte is already held in the backend's own buffer.
  virtual bool HasBufferedInput() = 0;
  // HasInput, and in the same look whether otherFd (not the link's; -1 for
  // none) is readable: otherReady false only when it is known to have
  // nothing. By default the link is looked at alone.
  virtual bool Look(int /*otherFd*/, bool& otherReady) {
    otherReady = true;
    return HasInput();
  }
  // Takes the next received byte; false when none waits.
  virtual bool ReadByte(uint8_t& byte) = 0;
  // Sends every byte in order; false when the carrier went (the rest is
  // dropped). The carrier is not looked at before the first write: the
  // send asks CarrierBeforeSend first.
  virtual bool Write(std::string_view bytes) = 0;
  virtual bool Carrier() = 0;
  // The carrier as a send needs it before it writes: what is known without
  // another look at the line. A hang-up since the last look shows in the
  // write itself, so a block of a page costs one look at the line (for the
  // stop key) and one write.
  virtual bool CarrierBeforeSend() { return Carrier(); }
  virtual void SetDtr(bool on) = 0;
  virtual void Purge() = 0;
  // Descriptor to wait on for input, -1 when none.
  virtual int InputFd() const = 0;
};

// Standard input and output as the link (FOSSIL mode).
std::unique_ptr<LinkBackend> MakeFossilLink();
// The serial device of COM port n (UART mode).
std::unique_ptr<LinkBackend> MakeUartLink();
// The connected telnet socket the BBS handed over (telnet mode).
std::unique_ptr<LinkBackend> MakeTelnetLink();
// Makes the backend of every later open instead of the three above (the seam
// through which the tests put in their in-memory link); an empty factory puts
// the real ones back. A link let go by a port refresh is taken up again by
// the backend it had.
using LinkBackendFactory = std::function<std::unique_ptr<LinkBackend>(const LinkSettings&)>;
void SetLinkBackendFactory(LinkBackendFactory factory);

// True once a termination signal has arrived (SIGHUP: the BBS hung up the
// terminal it gave us; SIGTERM, SIGINT, SIGQUIT).
bool HangupSignalled();
void ClearHangupSignal();

// The event back to its program-start state (disabled, nothing pending).
void CarrierEventReset();

// How long a send may make no progress before the peer counts as gone.
int SendStallLimitMs();

}  // namespace door
