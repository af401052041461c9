// FOSSIL mode: the caller on standard input and standard output.
//
// A Linux BBS hands a native door its caller as descriptors 0 and 1 (a pty,
// a pipe or a socket). The "driver" is there when both are open. The
// descriptors belong to the BBS as well: they are never closed here, and
// every setting changed for the call is put back at Close.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "serial/fd_link.h"
#include "serial/raw_mode.h"

namespace door {
namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;

class FossilLink : public FdLink {
 public:
  // The first open of the call notes the settings and flags as found; an open
  // after a Suspend finds the call's own and keeps the first ones.
  bool Open(const LinkSettings&, int16_t& answer) override {
    answer = 0;
    if (fcntl(kIn, F_GETFD) == -1 || fcntl(kOut, F_GETFD) == -1) return false;
    answer = kFossilSignature;
    if (!holding_) {
      inFlags_ = fcntl(kIn, F_GETFL);
      outFlags_ = fcntl(kOut, F_GETFL);
      haveTermios_ = isatty(kIn) && tcgetattr(kIn, &saved_) == 0;
      holding_ = true;
    }
    if (haveTermios_) {
      termios raw = saved_;
      MakeRaw(raw);
      tcsetattr(kIn, TCSANOW, &raw);
    }
    // Reads poll first and need no flag; sends must not block under XOFF.
    if (outFlags_ != -1) fcntl(kOut, F_SETFL, outFlags_ | O_NONBLOCK);
    Attach(kIn, kOut);
    return true;
  }

  // Nothing is closed or changed: the line stays raw and non-blocking, so a
  // key typed meanwhile is neither echoed nor turned into a signal.
  void Suspend() override { Pause(); }

  // When 0 and 1 share one open file, both saved flag words are the same
  // (both were read before the change), so either order puts it back.
  void Close() override {
    if (holding_) {
      if (haveTermios_) tcsetattr(kIn, TCSANOW, &saved_);
      if (outFlags_ != -1) fcntl(kOut, F_SETFL, outFlags_);
      if (inFlags_ != -1) fcntl(kIn, F_SETFL, inFlags_);
    }
    holding_ = false;
    haveTermios_ = false;
    inFlags_ = outFlags_ = -1;
    Detach();
  }

  ~FossilLink() override { Close(); }

 private:
  bool holding_ = false;  // the found settings below are noted and not yet put back
  termios saved_{};
  bool haveTermios_ = false;
  int inFlags_ = -1;
  int outFlags_ = -1;
};

}  // namespace

std::unique_ptr<LinkBackend> MakeFossilLink() { return std::make_unique<FossilLink>(); }

}  // namespace door
