// The prompt a sysop chat or shell interrupts: kept before, given back after.
#pragma once

#include <cstdint>
#include <string>

#include "scrsave/screen_save.h"

namespace door {

struct InterruptedPrompt {
  SavedScreen screen{};
  int16_t cursorRow = 0;
  int16_t cursorCol = 0;
  std::string line;  // what the caller had typed so far

  // The local screen, the tracked cursor and ds.lastInput as they are now.
  static InterruptedPrompt Save();
  // Waits for ENTER, repaints the saved screen on both screens and puts the
  // cursor and the half-typed line back, so that the interrupted input goes
  // on as if nothing had happened.
  void Restore() const;
};

}  // namespace door
