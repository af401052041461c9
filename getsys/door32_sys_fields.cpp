/*
 * Gives the DOOR32.SYS lines their meaning in the door state. BeforeLines puts in defaults ahead
 * of the lines, and AfterLines needs the comm type and handle already read, since the two together
 * choose a serial port, a socket or a local call.
 */
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/door_state.h"
#include "getsys/door32_sys_table.h"
#include "support/clock.h"

namespace door::door32 {

namespace {

// Line 1, the comm type.
enum CommType : int16_t { kLocal = 0, kSerial = 1, kTelnet = 2 };

}  // namespace

void ReadBaudRate(const std::string& line) {
  ds.connectSpeed = std::to_string(NumericValue32(line));
  ds.dropFileSpeed = ds.connectSpeed;
  ds.lockedSpeed = ds.connectSpeed;
}

void ReadEmulation(const std::string& line) {
  ds.door32Emulation = NumericValue16(line);
  const bool ansi = ds.door32Emulation >= 1 && ds.door32Emulation <= 3;
  ds.ansiDetected = ansi ? int16_t{-1} : int16_t{0};
  ds.colorMode = ds.ansiDetected;
}

void BeforeLines() {
  const DateTime now = TheClock().Now();
  ds.timesOn = 1;
  ds.screenDisplay = -1;
  SetLoginTimeToNow();
  char date[16];
  // The month comes first, so 5 March 2024 becomes "030524".
  std::snprintf(date, sizeof date, "%02d%02d%02d", now.month % 100, now.day % 100, now.year % 100);
  ds.lastCallDate = date;
}

void AfterLines() {
  const int32_t h = ds.door32Handle;
  switch (ds.door32CommType) {
    case kSerial:
      // A handle of 70000 does not fit the 16-bit port, so the port becomes 0 and its name "COM0".
      ds.comPort = h >= 1 && h <= INT16_MAX ? static_cast<int16_t>(h) : int16_t{0};
      ds.comPortName = "COM" + std::to_string(ds.comPort);
      return;
    case kTelnet:
      ds.socketCall = 1;
      ds.socketHandle = h;
      return;
    default:
      ds.comPort = 0;
      ds.localMode = 1;
      ds.connectSpeed = "LOCAL";
      ds.lockedSpeed = "LOCAL";
      return;
  }
}

}  // namespace door::door32
