// The link to the caller, and the carrier-loss event.
//
// One interface (serial/link_backend.h), three backends chosen at open:
// FOSSIL mode on standard input and output, UART mode on the device that COMn
// names (default /dev/ttyS<n-1>), telnet mode on a connected socket that the
// BBS handed over; a factory put in through SetLinkBackendFactory (the
// tests' in-memory link) takes their place. Reads never wait; sends wait
// only as flow control requires and drop the rest when the carrier goes. A
// peer that went away (end of file, EIO, EPIPE, ECONNRESET, a hang-up) is a
// lost carrier, never a crash.
//
// The caller's character set is the link's business too: for a caller whose
// terminal expects UTF-8 (SerialSetUtf8) every byte sent is translated from
// CP437 and every key received back to CP437, whatever the backend.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// What a FOSSIL driver answers when it is there.
inline constexpr int16_t kFossilSignature = 0x1954;

// Opens the link. FOSSIL (fossil != 0): word receives kFossilSignature when standard
// input and output are both open. UART: word is the IRQ (unused on Linux).
// speed 0 keeps the line settings the BBS left; flow 3 = XON/XOFF and RTS/CTS.
void SerialOpen(int16_t port, int16_t& word, int16_t dataBits, int16_t parity,
                int32_t speed, int16_t flow, int16_t fossil);
// Opens telnet mode on the socket descriptor the BBS handed over. The
// socket's settings are left as they are; SerialClose leaves it open for
// the BBS, unless the door hung up (SerialSetDtr(0) shuts it down). A
// descriptor that is not an open socket fails like a port that cannot be
// opened (SerialLastOpenFailure names it). A refresh (SerialSuspend) and a
// new open of the same socket go on where the stream stood.
void SerialOpenSocket(int32_t socket);
// Puts the port back as found at the first open of the call (a refresh in
// between changes nothing); DTR is not dropped. FOSSIL mode never closes
// descriptors 0 and 1.
void SerialClose();
// Closes the link for a port refresh: the line keeps the call's settings
// (raw, descriptor flags), so nothing the caller types meanwhile is echoed,
// translated or taken as a signal. The next SerialOpen of the same mode takes
// the link up again; SerialClose puts back what was found at the start.
void SerialSuspend();
// What the last SerialOpen could not open, and why (empty after one that
// opened).
struct LinkOpenFailure {
  std::string device;   // e.g. "COM1 /dev/ttyS0"; empty when nothing is known
  int systemError = 0;  // errno of the failed call
};
LinkOpenFailure SerialLastOpenFailure();
bool SerialIsOpen();
// Discards received bytes not yet read.
void SerialPurge();
// 1 if a received byte waits, else 0; raises the carrier-loss event when the
// carrier is down.
int16_t SerialWaiting();
// Next received byte, 0 at once when none waits.
uint8_t SerialRead();
// One look, without waiting, at the link and at otherFd (the local keys'
// descriptor; -1 for none) together: true when a received byte waits (the
// next SerialRead takes it without another look). otherReady is false only
// when otherFd was looked at and has nothing. Unlike SerialWaiting it
// raises nothing: a page's block costs this one poll and its write.
bool SerialLookBeside(int otherFd, bool& otherReady);
// The caller's terminal expects UTF-8 (on) or CP437 (off, the start).
// Kept across opens until SerialReset.
void SerialSetUtf8(bool on);
bool SerialUtf8();
// Nonzero while carrier detect is down; 0 when up or the link is not open.
// An open that failed counts as a carrier that is down until SerialClose.
int16_t SerialCarrierLost();
void SerialSetDtr(int16_t on);
// Sends every byte in order, waiting as flow control requires; when the
// carrier drops, raises the carrier-loss event and drops the rest.
void SerialSend(std::string_view text);
// How long a send may make no progress (the caller's terminal stopped
// reading) before the peer counts as gone; 0 puts back the 30 s default.
void SerialSetSendStallLimitMs(int ms);

// Waits until the link or otherFd (the local keyboard; -1 for none) has input,
// or timeoutMs passes, through the clock. True when input is waiting, or when
// a termination signal has come (before the wait or during it).
bool SerialWaitInput(int otherFd, int timeoutMs);
// Descriptor of the link's input, -1 when none.
int SerialInputFd();

// The link as at program start: closed, the real backends chosen again (no
// backend factory), the event off, a termination signal forgotten.
void SerialReset();

// The carrier-loss event.
using CarrierHandler = void (*)();
void CarrierEventOn(CarrierHandler handler);
void CarrierEventOff();
bool CarrierEventEnabled();
// True when a raise waits for the next step boundary.
bool CarrierEventPending();
// Remembers a raise when the event is enabled; a raise while disabled is lost.
void CarrierRaise();
// A step boundary: when enabled and raised, forgets the raise and runs the
// handler (which may end the door). A handler that is already running is not
// entered again, and raises made while it runs are not remembered. Inside a
// StepHold it does nothing: the raise waits for the first boundary after it.
void CarrierStepBoundary();
// The framework's own step after a wait with nothing sent (Delay): asks the
// link whether the carrier is still there, then a step boundary.
void CarrierPollStep();

// Marks a stretch in which the event is never delivered: an output routine,
// a drop-file reader or writer, the error report. Holds nest; every public
// output routine takes one for its whole body and ends with a step boundary
// once it is released, so a door's own code never needs a boundary of its own.
class StepHold {
 public:
  StepHold();
  ~StepHold();
  StepHold(const StepHold&) = delete;
  StepHold& operator=(const StepHold&) = delete;
};
// True while a StepHold is held.
bool StepHeld();
// Runs step under a hold, then the step boundary after it.
template <class Step>
void AsOneStep(Step&& step) {
  {
    StepHold hold;
    step();
  }
  CarrierStepBoundary();
}

// Installs the termination signals SIGHUP, SIGTERM, SIGINT and SIGQUIT (each
// marks the carrier lost, so the next send or wait raises the event and the
// call ends through the quiet shutdown; the wait the door is in returns at
// once, through support/signal_wake.h), and ignores SIGPIPE and SIGXFSZ (a
// write past the file size limit fails as a full disk instead of killing the
// door with the line left raw). main calls it once, before the view comes up,
// so the view's library finds them taken and installs no handlers of its own.
// Then lets in what main held back (HoldStartSignals): a signal that came
// before the handlers ends the call like one that comes after.
void SerialInstallSignals();
// True once one of those termination signals has arrived.
bool SerialTerminationSignalled();
// The first of them to arrive (SIGHUP: the line was hung up; SIGTERM: the
// node was stopped), 0 while none has.
int SerialTerminationSignal();

}  // namespace door
