// Terminal settings for a link: raw, 8-bit clean, reads that never wait.
#pragma once

#include <termios.h>

#include <cstdint>

namespace door {

// No echo, no line editing, no signals, no input or output translation,
// 8 data bits without parity, and reads that return at once (VMIN 0,
// VTIME 0). The speed is left alone.
void MakeRaw(termios& t);

// The termios speed constant for a speed in bits per second; B0 when the
// speed is not one the system knows.
speed_t SpeedConstant(int32_t bitsPerSecond);

}  // namespace door
