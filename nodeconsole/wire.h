// Little-endian numbers and counted texts in a message's payload, written
// and read with every length checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace door::nodeconsole {

inline void PutU8(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }

inline void PutU16(std::string& out, uint16_t value) {
  PutU8(out, static_cast<uint8_t>(value & 0xFF));
  PutU8(out, static_cast<uint8_t>(value >> 8));
}

inline void PutU32(std::string& out, uint32_t value) {
  PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(value >> 16));
}

// A length byte, then the text (cut to 255 bytes).
inline void PutText(std::string& out, std::string_view text) {
  text = text.substr(0, 255);
  PutU8(out, static_cast<uint8_t>(text.size()));
  out.append(text);
}

// Reads a payload front to back; every read fails (false, nothing taken)
// when the payload is too short.
class WireReader {
 public:
  explicit WireReader(std::string_view payload) : rest_(payload) {}

  bool U8(uint8_t& value) {
    if (rest_.empty()) return false;
    value = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return true;
  }
  bool U16(uint16_t& value) {
    if (rest_.size() < 2) return false;
    value = static_cast<uint16_t>(static_cast<uint8_t>(rest_[0]) |
                                  (static_cast<uint8_t>(rest_[1]) << 8));
    rest_.remove_prefix(2);
    return true;
  }
  bool U32(uint32_t& value) {
    uint16_t low = 0, high = 0;
    if (rest_.size() < 4 || !U16(low) || !U16(high)) return false;
    value = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
    return true;
  }
  // A counted text of at most max bytes.
  bool Text(std::string& text, size_t max) {
    if (rest_.empty()) return false;
    const size_t length = static_cast<uint8_t>(rest_[0]);
    if (length > max || rest_.size() < 1 + length) return false;
    text.assign(rest_.substr(1, length));
    rest_.remove_prefix(1 + length);
    return true;
  }
  // The next n bytes, or "" (nothing taken) when fewer are left.
  std::string_view Bytes(size_t n) {
    if (rest_.size() < n) return {};
    std::string_view bytes = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return bytes;
  }
  bool AtEnd() const { return rest_.empty(); }
  size_t left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

}  // namespace door::nodeconsole
