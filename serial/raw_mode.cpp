// Terminal settings for a link: raw, 8-bit clean, reads that never wait.
#include "serial/raw_mode.h"

#include <array>
#include <utility>

namespace door {

// Changes only the struct: nothing reaches the line until the caller hands it to tcsetattr, as
// FossilLink::Open does with a copy, keeping saved_ for Close.
void MakeRaw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK | IUCLC | IMAXBEL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8 | CREAD;
  // With ICANON off, a read with nothing waiting now returns 0, just like end of file, so poll
  // first.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

speed_t SpeedConstant(int32_t bitsPerSecond) {
  static constexpr std::array<std::pair<int32_t, speed_t>, 18> kSpeeds{{
      {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
      {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
      {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
      {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
      {1000000, B1000000}, {2000000, B2000000},
  }};
  // Only exact matches count: 9600 gives B9600, 14400 falls through.
  for (const auto& [bps, constant] : kSpeeds) {
    if (bps == bitsPerSecond) return constant;
  }
  // Test for B0 before applying it: as an output speed, termios takes it as a hang-up.
  return B0;
}

}  // namespace door
