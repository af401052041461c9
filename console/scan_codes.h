// The PC keyboard's scan codes of the keys the door knows, defined once. An
// extended key reaches the door as a character 0 and its scan code; its
// 16-bit key code (KeyCode) holds the scan code in the high byte.
#pragma once

#include <cstdint>

#include "console/control_codes.h"

namespace door::scan {

inline constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
inline constexpr uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
inline constexpr uint8_t kF11 = 0x85, kF12 = 0x86;
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52, kDel = 0x53;

// The scan codes of the letter keys A-Z, for Alt plus a letter.
inline constexpr uint8_t kLetter[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// The scan code of Alt plus an upper-case letter.
constexpr uint8_t AltLetter(char upper) { return kLetter[upper - 'A']; }

// The key code of an extended key.
constexpr uint16_t KeyCodeOf(uint8_t scanCode) { return static_cast<uint16_t>(scanCode << 8); }

}  // namespace door::scan

// The key codes of the keys the sysop's commands are on.
namespace door::key {

inline constexpr uint16_t kEsc = kEscByte;  // the ESC key's code is its byte
inline constexpr uint16_t kHome = scan::KeyCodeOf(scan::kHome);
inline constexpr uint16_t kUp = scan::KeyCodeOf(scan::kUp);
inline constexpr uint16_t kDown = scan::KeyCodeOf(scan::kDown);
inline constexpr uint16_t kLeft = scan::KeyCodeOf(scan::kLeft);
inline constexpr uint16_t kRight = scan::KeyCodeOf(scan::kRight);
inline constexpr uint16_t kPgUp = scan::KeyCodeOf(scan::kPgUp);
inline constexpr uint16_t kPgDn = scan::KeyCodeOf(scan::kPgDn);
inline constexpr uint16_t kIns = scan::KeyCodeOf(scan::kIns);
inline constexpr uint16_t kDel = scan::KeyCodeOf(scan::kDel);
inline constexpr uint16_t kF3 = scan::KeyCodeOf(scan::kF3);
inline constexpr uint16_t kF4 = scan::KeyCodeOf(scan::kF4);
inline constexpr uint16_t kF5 = scan::KeyCodeOf(scan::kF5);
inline constexpr uint16_t kF7 = scan::KeyCodeOf(scan::kF7);
inline constexpr uint16_t kF8 = scan::KeyCodeOf(scan::kF8);
inline constexpr uint16_t kF9 = scan::KeyCodeOf(scan::kF9);
inline constexpr uint16_t kF10 = scan::KeyCodeOf(scan::kF10);
inline constexpr uint16_t kAltN = scan::KeyCodeOf(scan::AltLetter('N'));
inline constexpr uint16_t kAltX = scan::KeyCodeOf(scan::AltLetter('X'));
static_assert(kAltN == 0x3100 && kAltX == 0x2D00 && kF10 == 0x4400 && kUp == 0x4800);

}  // namespace door::key
