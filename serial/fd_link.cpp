// Reading and writing a descriptor link without ever waiting for good.
#include "serial/fd_link.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "support/signal_wake.h"

namespace door {
namespace {

constexpr short kGoneEvents = POLLHUP | POLLERR | POLLNVAL;
constexpr int kWriteWaitSliceMs = 100;
constexpr int kPurgeReadsMax = 128;
constexpr int kReadsPerFill = 8;

// Two descriptors of one open file, or of one device or socket opened twice.
bool OneFile(int a, int b) {
  if (a == b) return true;
  struct stat sa {}, sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && sa.st_rdev == sb.st_rdev;
}

}  // namespace

void FdLink::Attach(int inFd, int outFd) {
  in_ = inFd;
  out_ = outFd;
  peerGone_ = false;
  oneFile_ = OneFile(in_, out_);
  if (!paused_) head_ = tail_ = 0;
  paused_ = false;
  int lines = 0;
  modemLines_ = ioctl(in_, TIOCMGET, &lines) == 0;
}

nfds_t FdLink::LineLook(pollfd* p) const {
  p[0] = {in_, POLLIN, 0};
  if (oneFile_) return 1;
  p[1] = {out_, 0, 0};
  return 2;
}

void FdLink::Detach() {
  in_ = out_ = -1;
  head_ = tail_ = 0;
  paused_ = false;
}

void FdLink::Pause() {
  in_ = out_ = -1;
  paused_ = true;
}

// A read that was all protocol (telnet negotiation) leaves nothing for the
// door, while more may be waiting behind it: a few more reads are tried.
bool FdLink::Fill() {
  if (head_ < tail_) return true;
  head_ = tail_ = 0;
  for (int reads = 0; reads < kReadsPerFill; ++reads) {
    if (peerGone_ || in_ < 0) return false;
    // One look at the line: a waiting byte, and a hang-up on either side.
    std::array<pollfd, 2> p{};
    const nfds_t count = LineLook(p.data());
    if (poll(p.data(), count, 0) <= 0) return false;
    if (!TakeLook(p.data(), count)) return false;
    const ReadResult read = ReadSome();
    if (read != ReadResult::OnlyProtocol) return read == ReadResult::CallersBytes;
  }
  return false;
}

// What a look at the line found: true when a byte waits to be read.
bool FdLink::TakeLook(const pollfd* p, nfds_t count) {
  if (count == 2 && (p[1].revents & kGoneEvents)) peerGone_ = true;
  if ((p[0].revents & POLLIN) == 0) {
    if (p[0].revents & kGoneEvents) peerGone_ = true;
    return false;
  }
  return true;
}

// One read of what the line holds. Readable yet nothing to read is the end
// of the input: the peer is gone.
FdLink::ReadResult FdLink::ReadSome() {
  ssize_t n = read(in_, buffer_.data(), buffer_.size());
  if (n > 0) {
    tail_ = TakeInput(buffer_.data(), static_cast<size_t>(n));
    return tail_ > 0 ? ReadResult::CallersBytes : ReadResult::OnlyProtocol;
  }
  if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) peerGone_ = true;
  return ReadResult::Nothing;
}

// The page's look before a block: the line and the local keys in one poll.
// A byte waiting is read at once; only a read that was all protocol looks
// at the line again.
bool FdLink::Look(int otherFd, bool& otherReady) {
  otherReady = true;
  if (head_ < tail_) return true;
  if (peerGone_ || in_ < 0) return false;
  std::array<pollfd, 3> p{};
  nfds_t count = LineLook(p.data());
  const nfds_t line = count;
  if (otherFd >= 0) p[count++] = {otherFd, POLLIN, 0};
  const int ready = poll(p.data(), count, 0);
  if (ready < 0) return false;
  if (count > line) otherReady = p[line].revents != 0;
  if (ready == 0) return false;
  head_ = tail_ = 0;
  if (!TakeLook(p.data(), line)) return false;
  const ReadResult read = ReadSome();
  if (read != ReadResult::OnlyProtocol) return read == ReadResult::CallersBytes;
  return Fill();
}

bool FdLink::HasInput() { return Fill(); }

ssize_t FdLink::WriteSome(const char* bytes, size_t count) { return write(out_, bytes, count); }

bool FdLink::ReadByte(uint8_t& byte) {
  if (!Fill()) return false;
  byte = buffer_[head_++];
  return true;
}

bool FdLink::CarrierDetect() {
  if (!modemLines_) return true;
  int lines = 0;
  if (ioctl(in_, TIOCMGET, &lines) != 0) return true;
  return (lines & TIOCM_CD) != 0;
}

bool FdLink::Carrier() {
  if (peerGone_ || in_ < 0) return false;
  if (!CarrierDetect()) return false;
  std::array<pollfd, 2> p{};
  const nfds_t count = LineLook(p.data());
  if (poll(p.data(), count, 0) > 0) {
    for (nfds_t i = 0; i < count; ++i) {
      if (p[i].revents & kGoneEvents) peerGone_ = true;
    }
  }
  return !peerGone_;
}

bool FdLink::CarrierBeforeSend() { return !peerGone_ && in_ >= 0 && CarrierDetect(); }

// A termination signal ends the wait as well (its wake descriptor), so a
// hang-up during a held send is taken at once.
bool FdLink::WaitWritable(int ms) {
  std::array<pollfd, 2> p{{{out_, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}}};
  int rc = poll(p.data(), p[1].fd >= 0 ? 2 : 1, ms);
  if (rc > 0 && (p[0].revents & kGoneEvents)) peerGone_ = true;
  return !peerGone_;
}

// A terminal held by XOFF or a peer that stopped reading makes progress
// stall; after the stall limit the peer counts as gone, so the door ends
// through the carrier-loss path instead of hanging. A peer that went away
// fails the write itself (EIO, EPIPE), so the line is looked at only after
// a wait.
bool FdLink::Write(std::string_view bytes) {
  using SteadyClock = std::chrono::steady_clock;
  const auto limit = std::chrono::milliseconds(SendStallLimitMs());
  std::optional<SteadyClock::time_point> stalledSince;  // no progress since then
  size_t done = 0;
  while (done < bytes.size()) {
    if (HangupSignalled()) return false;
    ssize_t n = WriteSome(bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      stalledSince.reset();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      peerGone_ = true;  // EPIPE, EIO and the like: the peer went away
      return false;
    }
    const auto now = SteadyClock::now();
    if (!stalledSince) stalledSince = now;
    const auto waited = now - *stalledSince;
    if (waited >= limit) {
      peerGone_ = true;
      return false;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - waited).count();
    if (!WaitWritable(static_cast<int>(std::min<int64_t>(left + 1, kWriteWaitSliceMs)))) return false;
    // The carrier of a modem can drop while the line is held.
    if (!Carrier()) return false;
  }
  return true;
}

void FdLink::SetDtr(bool on) {
  // Devices without modem lines (a pty, a pipe) have no DTR to move.
  int dtr = TIOCM_DTR;
  (void)ioctl(in_, on ? TIOCMBIS : TIOCMBIC, &dtr);
}

void FdLink::Purge() {
  head_ = tail_ = 0;
  if (in_ < 0) return;
  if (isatty(in_)) {
    tcflush(in_, TCIFLUSH);
    return;
  }
  // A pipe or socket has no input queue to flush: read off what is there.
  for (int i = 0; i < kPurgeReadsMax && Fill(); ++i) head_ = tail_ = 0;
}

}  // namespace door
