// The part of the FOSSIL, UART and telnet backends that works on descriptors.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "serial/link_backend.h"

namespace door {

// Reads through a small buffer after poll(), so a read never waits; writes
// wait with poll() only as flow control requires. Carrier detect comes from
// the modem lines where the device has them; otherwise the carrier is up
// until the peer goes away (end of file, EIO, EPIPE, POLLHUP).
class FdLink : public LinkBackend {
 public:
  bool HasInput() override;
  bool HasBufferedInput() override { return head_ < tail_; }
  bool Look(int otherFd, bool& otherReady) override;
  bool ReadByte(uint8_t& byte) override;
  bool Write(std::string_view bytes) override;
  bool Carrier() override;
  bool CarrierBeforeSend() override;
  void SetDtr(bool on) override;
  void Purge() override;
  int InputFd() const override { return in_; }

 protected:
  // Starts working on the descriptors (they may be the same one). After a
  // Pause the bytes already read and not yet taken are kept.
  void Attach(int inFd, int outFd);
  void Detach();
  // Stops using the descriptors for a while (the port refresh), keeping the
  // bytes already read.
  void Pause();
  // Bytes just read from the input side: a protocol on the line takes its own
  // out here, moving the caller's data to the front, and returns how many
  // are left. By default every byte is the caller's.
  virtual size_t TakeInput(uint8_t* /*bytes*/, size_t count) { return count; }
  // Writes what the output side takes now, without waiting: the count, or -1
  // with errno (EAGAIN when it takes nothing now).
  virtual ssize_t WriteSome(const char* bytes, size_t count);
  int OutputFd() const { return out_; }

 private:
  // Tops up the buffer from the input side when it is empty.
  bool Fill();
  // What a poll of the line (LineLook's descriptors) found: true when a
  // byte waits to be read; a hang-up marks the peer gone.
  bool TakeLook(const pollfd* p, nfds_t count);
  enum class ReadResult { CallersBytes, OnlyProtocol, Nothing };
  ReadResult ReadSome();
  // Waits up to ms for room on the output side; false when the peer went.
  bool WaitWritable(int ms);
  // True while the modem lines report carrier detect, or have none.
  bool CarrierDetect();

  // The descriptors the line is looked at through: the input, and the
  // output too unless both are one file (a pty or socket on 0 and 1), whose
  // poll would only run the same driver's twice.
  nfds_t LineLook(pollfd* p) const;

  int in_ = -1;
  int out_ = -1;
  bool oneFile_ = false;
  bool modemLines_ = false;
  bool peerGone_ = false;
  bool paused_ = false;
  std::array<uint8_t, 512> buffer_{};
  size_t head_ = 0;
  size_t tail_ = 0;
};

}  // namespace door
