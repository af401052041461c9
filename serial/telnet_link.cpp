// Telnet mode: the caller on a connected socket that the BBS handed over, by
// its descriptor number (DOOR32.SYS, or /S<n> on the command line).
//
// The socket is the BBS's as well: nothing about it is changed (reads poll
// first, sends ask not to wait), and it is left open at the end for the BBS
// to go on with the caller, unless the door hung up. The carrier is the
// connection: end of stream, ECONNRESET or EPIPE is a lost carrier; hanging
// up (DTR down) shuts the socket down.
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "serial/fd_link.h"
#include "serial/telnet_filter.h"

namespace door {
namespace {

class TelnetLink : public FdLink {
 public:
  // The first open of the call starts the protocol afresh; an open after a
  // Suspend goes on where the stream stood.
  bool Open(const LinkSettings& settings, int16_t&) override {
    failure_ = {};
    const int fd = settings.socket;
    const std::string device = "socket " + std::to_string(fd);
    struct stat st {};
    if (fd < 0 || fcntl(fd, F_GETFD) == -1) {
      failure_ = {device, EBADF};
      return false;
    }
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) {
      failure_ = {device, ENOTSOCK};
      return false;
    }
    if (!holding_ || fd != fd_) {
      filter_.Reset();
      hungUp_ = false;
    }
    fd_ = fd;
    holding_ = true;
    Attach(fd, fd);
    return true;
  }

  // Nothing was changed, so nothing is put back; the descriptor is closed
  // only after a hang-up, when nobody can use it any more.
  void Close() override {
    if (holding_ && hungUp_ && fd_ >= 0) close(fd_);
    holding_ = false;
    hungUp_ = false;
    fd_ = -1;
    Detach();
  }

  void Suspend() override { Pause(); }

  LinkOpenFailure OpenFailure() const override { return failure_; }

  // Data bytes 255 are doubled; text without one goes out as it is.
  bool Write(std::string_view bytes) override {
    if (bytes.find(static_cast<char>(telnet::kIac)) == std::string_view::npos)
      return FdLink::Write(bytes);
    escaped_.clear();
    TelnetEscape(bytes, escaped_);
    return FdLink::Write(escaped_);
  }

  // A socket has no DTR: dropping it hangs up, which the connection learns
  // as its end; raising it again changes nothing.
  void SetDtr(bool on) override {
    if (on || fd_ < 0) return;
    shutdown(fd_, SHUT_RDWR);
    hungUp_ = true;
  }

  ~TelnetLink() override { Close(); }

 protected:
  // The protocol comes out of the input here, and its answers go straight
  // back, so the client never waits for them.
  size_t TakeInput(uint8_t* bytes, size_t count) override {
    replies_.clear();
    const size_t kept = filter_.Filter(bytes, count, replies_);
    if (!replies_.empty()) FdLink::Write(replies_);
    return kept;
  }

  ssize_t WriteSome(const char* bytes, size_t count) override {
    return send(OutputFd(), bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
  }

 private:
  int fd_ = -1;
  bool holding_ = false;
  bool hungUp_ = false;
  TelnetFilter filter_;
  std::string replies_;
  std::string escaped_;
  LinkOpenFailure failure_;
};

}  // namespace

std::unique_ptr<LinkBackend> MakeTelnetLink() { return std::make_unique<TelnetLink>(); }

}  // namespace door
