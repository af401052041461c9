// The caller's side of a UTF-8 terminal: the door's CP437 output turned into
// UTF-8 on its way out, and the caller's UTF-8 keys turned back into CP437.
// Both are streams: a sequence split across writes or reads is kept whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace door {

// Appends the UTF-8 form of a Unicode character (1 to 4 bytes).
void AppendUtf8(char32_t u, std::string& out);

// CP437 text with ANSI sequences in, UTF-8 out. Characters 128-255 become
// their Unicode forms (cp437.h); controls and escape sequences go out as
// they are, but one: a terminal of this kind follows the VT rule that erase
// display (ESC[2J) leaves the cursor where it is, where the PC's ANSI driver
// and BBS terminals home it, so a cursor home (ESC[H) follows every ESC[2J.
// The door's own clear screen already sends that home: a home right after
// the clear is then not sent twice.
class Cp437ToUtf8 {
 public:
  // Appends the translation of bytes to out.
  void Encode(std::string_view bytes, std::string& out);
  // Back to plain text, no sequence under way.
  void Reset();

 private:
  enum class State : uint8_t { Text, Escape, Csi };
  // True when the byte ended an erase display (the home has been added).
  bool InSequence(uint8_t byte, std::string& out);
  // Takes bytes of a cursor home that follows the added one; false when
  // this byte is none of it (the bytes held back have then gone out).
  bool SkipRepeatedHome(uint8_t byte, std::string& out);

  State state_ = State::Text;
  // Just after an erase display: how much of a cursor home has come since,
  // held back until it is whole (and then dropped) or is something else.
  bool afterClear_ = false;
  uint8_t homeBytes_ = 0;
  // The parameter bytes of the sequence under way, as far as they fit; a
  // longer one is not a clear screen.
  std::array<char, 4> params_{};
  uint8_t paramCount_ = 0;
  bool paramsOverflow_ = false;
};

// UTF-8 keys in, CP437 bytes out. A character without a CP437 form, a
// broken or overlong sequence and a stray continuation byte give nothing; a
// byte that breaks off a sequence starts afresh.
class Utf8ToCp437 {
 public:
  // The CP437 byte that this byte completes, if any.
  std::optional<uint8_t> Feed(uint8_t byte);
  void Reset();

 private:
  std::optional<uint8_t> Start(uint8_t byte);

  char32_t code_ = 0;
  char32_t least_ = 0;  // below this the sequence was overlong
  uint8_t needed_ = 0;  // continuation bytes still to come
};

}  // namespace door
