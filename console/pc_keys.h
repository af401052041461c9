// The PC keyboard's extended keys: the scan codes the keyboard BIOS reports
// with a character 0, and the 16-bit key codes the door acts on (the scan
// code in the high byte, as KeyCode makes them).
#pragma once

#include <cstdint>

namespace door {

namespace scan {
inline constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
inline constexpr uint8_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
inline constexpr uint8_t kF11 = 0x85, kF12 = 0x86;
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52, kDel = 0x53;

// The letter keys A to Z in alphabetical order; Alt plus a letter reports
// the letter key's scan code.
inline constexpr uint8_t kLetters[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
}  // namespace scan

// The key code of an extended key.
constexpr uint16_t ExtendedKeyCode(uint8_t scanCode) {
  return static_cast<uint16_t>(scanCode << 8);
}
// The key code of Alt plus an upper-case letter.
constexpr uint16_t AltKeyCode(char letter) {
  return ExtendedKeyCode(scan::kLetters[letter - 'A']);
}

namespace key {
inline constexpr uint16_t kEsc = 27;
inline constexpr uint16_t kHome = ExtendedKeyCode(scan::kHome);
inline constexpr uint16_t kUp = ExtendedKeyCode(scan::kUp);
inline constexpr uint16_t kDown = ExtendedKeyCode(scan::kDown);
inline constexpr uint16_t kLeft = ExtendedKeyCode(scan::kLeft);
inline constexpr uint16_t kRight = ExtendedKeyCode(scan::kRight);
inline constexpr uint16_t kPgUp = ExtendedKeyCode(scan::kPgUp);
inline constexpr uint16_t kPgDn = ExtendedKeyCode(scan::kPgDn);
inline constexpr uint16_t kIns = ExtendedKeyCode(scan::kIns);
inline constexpr uint16_t kDel = ExtendedKeyCode(scan::kDel);
inline constexpr uint16_t kF3 = ExtendedKeyCode(scan::kF3);
inline constexpr uint16_t kF4 = ExtendedKeyCode(scan::kF4);
inline constexpr uint16_t kF5 = ExtendedKeyCode(scan::kF5);
inline constexpr uint16_t kF7 = ExtendedKeyCode(scan::kF7);
inline constexpr uint16_t kF8 = ExtendedKeyCode(scan::kF8);
inline constexpr uint16_t kF9 = ExtendedKeyCode(scan::kF9);
inline constexpr uint16_t kF10 = ExtendedKeyCode(scan::kF10);
inline constexpr uint16_t kAltN = AltKeyCode('N');
inline constexpr uint16_t kAltX = AltKeyCode('X');
static_assert(kAltN == 0x3100 && kAltX == 0x2D00 && kF10 == 0x4400 && kUp == 0x4800);
}  // namespace key

}  // namespace door
