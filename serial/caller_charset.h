// The caller's character set on the link. CP437, the door's own, goes out
// and comes in byte for byte; for a caller whose terminal expects UTF-8 the
// door's bytes are translated on their way out and the caller's keys on
// their way in, so the door above the link (and the sysop's screen) only
// ever sees CP437.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp437_utf8.h"
#include "serial/link_backend.h"

namespace door {

class CallerCharset {
 public:
  void SetUtf8(bool on);
  bool Utf8() const { return utf8_; }
  // A fresh stream both ways (a new open of the link); the set stays.
  void Restart();

  // The bytes to send for text: the text itself, or its UTF-8 form (valid
  // until the next call).
  std::string_view ToWire(std::string_view text);

  // True when a byte for the door waits, decoding what the backend holds;
  // never waits.
  bool HasInput(LinkBackend& backend);
  // HasInput, with otherFd looked at in the same poll (LinkBackend::Look).
  bool Look(LinkBackend& backend, int otherFd, bool& otherReady);
  // Takes that byte; false when none waits.
  bool ReadByte(LinkBackend& backend, uint8_t& byte);
  // True when a byte is held here or in the backend's own buffer.
  bool HasBufferedInput(LinkBackend& backend);
  // Forgets a key decoded or half-decoded and not yet taken.
  void Purge();

 private:
  // Undecodable bytes are dropped; a flood of them is looked at this many
  // at a time, so a call never stays here for long.
  static constexpr int kMaxBytesPerLook = 4096;

  bool utf8_ = false;
  Cp437ToUtf8 encoder_;
  Utf8ToCp437 decoder_;
  std::optional<uint8_t> decoded_;
  std::string wire_;
};

}  // namespace door
