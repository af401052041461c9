// UART mode: COM port n is the serial device that COMn names.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "serial/fd_link.h"
#include "serial/raw_mode.h"

namespace door {
namespace {

// COMn from the environment, else /dev/ttyS<n-1>; empty for no port.
std::string DevicePath(int16_t port) {
  if (port < 1) return {};
  std::string name = "COM" + std::to_string(port);
  const char* named = std::getenv(name.c_str());
  if (named != nullptr && *named != '\0') return named;
  return "/dev/ttyS" + std::to_string(port - 1);
}

tcflag_t DataBitsFlag(int16_t dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

// Raw settings for the call. Speed 0 keeps speed, data bits, parity and stop
// bits as the BBS left them; otherwise they are set (data bits and parity 0
// meaning 8 and none; parity 1 odd, 2 even).
//
// CLOCAL is on while the door has the port: carrier detect is read from the
// modem lines, and the hang-up must still reach the modem ("ATH1" after
// DTR has dropped the carrier), which a line hung up by the kernel refuses.
// HUPCL is off so that nothing the door does drops DTR.
termios CallSettings(const termios& found, const LinkSettings& s) {
  termios t = found;
  MakeRaw(t);
  constexpr tcflag_t kLineBits = CSIZE | PARENB | PARODD | CSTOPB;
  t.c_cflag &= ~kLineBits;
  if (s.speed == 0) {
    t.c_cflag |= found.c_cflag & kLineBits;
  } else {
    if (speed_t code = SpeedConstant(s.speed); code != B0) cfsetspeed(&t, code);
    t.c_cflag |= DataBitsFlag(s.dataBits);
    if (s.parity == 1) t.c_cflag |= PARENB | PARODD;
    if (s.parity == 2) t.c_cflag |= PARENB;
  }
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | HUPCL);
  t.c_cflag |= CLOCAL;
  if (s.flow & 1) t.c_iflag |= IXON | IXOFF;
  if (s.flow & 2) t.c_cflag |= CRTSCTS;
  return t;
}

class UartLink : public FdLink {
 public:
  // The first open of the call notes the settings as found; an open after a
  // Suspend finds the call's own on the device and keeps the first ones.
  bool Open(const LinkSettings& settings, int16_t&) override {
    failure_ = {};
    std::string path = DevicePath(settings.port);
    const std::string device = "COM" + std::to_string(settings.port) + " " + path;
    if (path.empty()) {
      failure_ = {device, ENODEV};
      return false;
    }
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      failure_ = {device, errno};
      return false;
    }
    termios found{};
    if (tcgetattr(fd_, &found) != 0) {  // not a terminal device
      failure_ = {device, errno};
      close(fd_);
      fd_ = -1;
      return false;
    }
    if (!holding_) {
      saved_ = found;
      path_ = path;
      holding_ = true;
    }
    termios call = CallSettings(saved_, settings);
    tcsetattr(fd_, TCSANOW, &call);
    Attach(fd_, fd_);
    return true;
  }

  // Closes the device without putting anything back: the line keeps the
  // call's settings until the port is opened again.
  void Suspend() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    Pause();
  }

  // Puts the settings back exactly as found. HUPCL comes back with them: if
  // the BBS had it on, the BBS still holds the port (or its own close would
  // have hung up the caller before the door started), so this close is not
  // the last one and DTR stays up. A link let go by a refresh (and perhaps
  // not taken up again) is opened once more just to put them back.
  void Close() override {
    if (holding_ && fd_ < 0) fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) {
      if (holding_) tcsetattr(fd_, TCSANOW, &saved_);
      close(fd_);
    }
    fd_ = -1;
    holding_ = false;
    Detach();
  }

  LinkOpenFailure OpenFailure() const override { return failure_; }

  ~UartLink() override { Close(); }

 private:
  int fd_ = -1;
  bool holding_ = false;  // saved_ is noted and not yet put back
  termios saved_{};
  std::string path_;
  LinkOpenFailure failure_;
};

}  // namespace

std::unique_ptr<LinkBackend> MakeUartLink() { return std::make_unique<UartLink>(); }

}  // namespace door
