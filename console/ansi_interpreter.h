// Interprets the bytes the door writes locally as a DOS ANSI console driver
// does, into the screen model.
//
// The parser follows the states of the DEC parser model (vt100.net): ground,
// escape, CSI parameters, and a discard state for sequences it cannot use,
// so an unknown or broken sequence never leaves garbage on the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace door {

class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(ScreenModel& screen) : screen_(screen) {}
  void Feed(std::string_view bytes);
  void Feed(char byte);
  // Back to the ground state (a fresh console).
  void Reset();
  int bellCount() const { return bells_; }

 private:
  // Defined in the .cpp; kept here so the state survives split writes.
  enum class State : uint8_t { Ground, Escape, Csi, Music, Discard };
  void Dispatch(char final);
  ScreenModel& screen_;
  State state_ = State::Ground;
  static constexpr int kMaxParams = 16;
  int params_[kMaxParams] = {};
  int paramCount_ = 0;
  bool paramOverflow_ = false;
  char intermediate_ = 0;
  int savedRow_ = 1, savedCol_ = 1;
  int bells_ = 0;
  friend struct AnsiInterpreterAccess;
};

}  // namespace door
