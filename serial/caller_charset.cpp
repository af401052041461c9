/*
 * Translates between the door's CP437 and a UTF-8 caller, holding at most one decoded byte:
 * HasInput fills decoded_ and ReadByte empties it. With UTF-8 off, text and reads pass straight
 * through.
 */
#include "serial/caller_charset.h"

namespace door {

void CallerCharset::SetUtf8(bool on) {
  if (on != utf8_) Restart();
  utf8_ = on;
}

void CallerCharset::Restart() {
  encoder_.Reset();
  Purge();
}

std::string_view CallerCharset::ToWire(std::string_view text) {
  if (!utf8_) return text;
  wire_.clear();
  encoder_.Encode(text, wire_);
  return wire_;
}

bool CallerCharset::HasInput(LinkBackend& backend) {
  if (!utf8_) return backend.HasInput();
  // A key not yet taken must not be overwritten by the next.
  if (decoded_) return true;
  uint8_t raw = 0;
  for (int n = 0; n < kMaxBytesPerLook && backend.ReadByte(raw); ++n) {
    decoded_ = decoder_.Feed(raw);
    if (decoded_) return true;
  }
  return false;
}

bool CallerCharset::Look(LinkBackend& backend, int otherFd, bool& otherReady) {
  otherReady = true;
  if (utf8_ && decoded_) return true;
  if (!backend.Look(otherFd, otherReady)) return false;
  // The waiting bytes may be only part of a character, so HasInput has the last word.
  return HasInput(backend);
}

bool CallerCharset::ReadByte(LinkBackend& backend, uint8_t& byte) {
  if (!utf8_) return backend.ReadByte(byte);
  if (!HasInput(backend)) return false;
  byte = *decoded_;
  decoded_.reset();
  return true;
}

bool CallerCharset::HasBufferedInput(LinkBackend& backend) {
  // Buffered bytes may still decode to nothing, so true does not promise a key.
  return decoded_.has_value() || backend.HasBufferedInput();
}

void CallerCharset::Purge() {
  decoder_.Reset();
  decoded_.reset();
}

}  // namespace door
