/*
 * Turns the SFDOORS.DAT lines that need more than a plain copy into fields of the shared state ds,
 * and back into text. The two switch readers only ever set flags: text other than TRUE leaves them
 * as they were. BeforeLines supplies defaults, so it belongs ahead of the line readers, whose
 * values then replace them.
 */
#include <cstdint>
#include <string>

#include "getsys/sfdoors_dat_table.h"
#include "base/door_state.h"
#include "support/dos_services.h"
#include "support/text.h"

namespace door::sfdoors {

namespace {

bool SaysTrue(const std::string& line) { return UpperCased(line) == "TRUE"; }

}  // namespace

void ReadSpeed(const std::string& line) {
  ds.connectSpeed = NumericValue(line) != 0 ? line : std::string("LOCAL");
}

std::string WriteSpeed() { return ds.connectSpeed == "LOCAL" ? "0" : ds.connectSpeed; }

void ReadTimeLeft(const std::string& line) { ds.timeLeftAtStart = NumericValue16(line); }

std::string WriteTimeLeft() { return std::to_string(ds.timeLeft); }

void ReadAnsi(const std::string& line) {
  // The number only decides the case; the text itself is stored, so WriteSpeed returns a nonzero
  // speed exactly as read.
  ds.sfAnsiText = line;
  if (!SaysTrue(line)) return;
  ds.ansiDetected = -1;
  ds.colorMode = -1;
}

// Only the text shown changes: the minute the door counts the call from
// stays the one at which it read the file.
void ReadLoginSeconds(const std::string& line) {
  ds.sfLoginSeconds = NumericValue32(line);
  const int32_t hours = ds.sfLoginSeconds / 3600;
  // Evaluated left to right: 36060 % 3600 leaves 60 seconds, and 60 / 60 gives minute 1.
  const int32_t minutes = ds.sfLoginSeconds % 3600 / 60;
  ds.loginTime = std::to_string(hours) + ":" + std::to_string(minutes);
}

void ReadErrorCorrected(const std::string& line) {
  if (SaysTrue(line)) ds.errorCorrected = -1;
}

std::string WriteErrorCorrected() { return ds.errorCorrected != 0 ? "TRUE" : "FALSE"; }

void BeforeLines() {
  ds.screenDisplay = -1;
  const std::string today = DateText();  // mm-dd-yyyy
  // 03-15-2024 becomes 03-15-24; the first six characters include both dashes.
  ds.lastCallDate = today.substr(0, 6) + today.substr(today.size() - 2);
  SetLoginTimeToNow();
  ds.timesOn = 1;
}

}  // namespace door::sfdoors
