// Interprets the bytes the door writes locally as a DOS ANSI console driver
// does, into the screen model.
//
// The parser follows the states of the DEC parser model (vt100.net): ground,
// escape, CSI parameters, and a discard state for sequences it cannot use,
// so an unknown or broken sequence never leaves garbage on the screen.
#pragma once

#include <cstddef>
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

  // Longest ANSI music string swallowed before the interpreter gives up
  // waiting for its end mark and goes back to showing text.
  static constexpr int kMaxMusicBytes = 512;
  // Parameters are capped here, so a run of digits cannot overflow.
  static constexpr int kMaxParamValue = 9999;

 private:
  // Defined in the .cpp; kept here so the state survives split writes.
  enum class State : uint8_t { Ground, Escape, EscapeIntermediate, Csi, Music, Discard };
  void Ground(uint8_t byte);
  void Escape(uint8_t byte);
  void EscapeIntermediate(uint8_t byte);
  void Csi(uint8_t byte);
  void Music(uint8_t byte);
  void Discard(uint8_t byte);
  // The transitions every sequence state shares; true when one was taken.
  bool Anywhere(uint8_t byte);
  // C0 controls act in every state but music, as in the DEC model.
  void Execute(uint8_t byte);
  void Print(uint8_t byte);
  // A run of bytes that the ground state prints, with the same wrap as one
  // Print for each.
  void PrintRun(std::string_view run);
  void LineFeed();
  void EnterCsi();
  // A digit or ; of the parameters, collected; false for any other byte.
  bool CollectParameter(uint8_t byte);
  // CollectParameter for each byte from data[i] on while it collects; the
  // index of the first byte it did not take.
  size_t CollectParameters(const char* data, size_t size, size_t i);
  void Dispatch(char final);
  // Parameter i, or 0 when missing.
  int Param(int i) const;
  // Parameter i as a count or position: missing and 0 both mean 1.
  int Count(int i) const;

  void CursorPosition();
  void CursorUp();
  void CursorDown();
  void CursorForward();
  void CursorBack();
  void EraseDisplay();
  void EraseLine();
  void SelectGraphicRendition();
  // The rendition state, as one SGR parameter after another changes it.
  struct Rendition {
    Rendition(uint8_t base, bool reverse, bool conceal);
    void Apply(int parameter);
    void Store(AnsiInterpreter& into) const;
    uint16_t bits;  // the attribute, reverse and conceal
  };
  size_t WholeColourSequence(const char* data, size_t size, size_t from);
  uint8_t ComposeAttr() const;

  ScreenModel& screen_;
  State state_ = State::Ground;
  static constexpr int kMaxParams = 16;
  int params_[kMaxParams] = {};  // -1 = missing
  int paramCount_ = 0;
  bool paramOverflow_ = false;
  char intermediate_ = 0;
  char private_ = 0;  // a leading < = > ? marker
  int savedRow_ = 1, savedCol_ = 1;
  // Working cursor of the sequence being dispatched, clamped once after.
  int row_ = 1, col_ = 1;
  // Colour as the sequences set it, before reverse and conceal are applied.
  uint8_t baseAttr_ = 0x07;
  bool reverse_ = false;
  bool conceal_ = false;
  int musicBytes_ = 0;
  int bells_ = 0;
  friend struct AnsiInterpreterAccess;
};

}  // namespace door
