#include "console/cp437_utf8.h"

#include <algorithm>

#include "console/control_codes.h"
#include "console/cp437.h"

namespace door {

namespace {

constexpr std::string_view kCursorHome = "\x1b[H";

bool IsParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }

}  // namespace

void AppendUtf8(char32_t u, std::string& out) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

void Cp437ToUtf8::Reset() {
  state_ = State::Text;
  paramCount_ = 0;
  paramsOverflow_ = false;
  afterClear_ = false;
  homeBytes_ = 0;
}

namespace {

// The UTF-8 form of each character of the upper half, made once.
struct UpperHalf {
  std::array<std::array<char, 4>, 128> bytes{};
  std::array<uint8_t, 128> length{};
};

const UpperHalf& UpperHalfUtf8() {
  static const UpperHalf table = [] {
    UpperHalf t;
    for (int i = 0; i < 128; ++i) {
      std::string form;
      AppendUtf8(Cp437TextToUnicode(static_cast<uint8_t>(0x80 + i)), form);
      t.length[i] = static_cast<uint8_t>(form.size());
      std::copy(form.begin(), form.end(), t.bytes[i].begin());
    }
    return t;
  }();
  return table;
}

}  // namespace

// Plain text, the bulk of a page, is copied a run at a time.
void Cp437ToUtf8::Encode(std::string_view bytes, std::string& out) {
  const UpperHalf& upper = UpperHalfUtf8();
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (afterClear_ && SkipRepeatedHome(byte, out)) {
      ++i;
      continue;
    }
    if (state_ != State::Text && byte < 0x80) {
      afterClear_ = InSequence(byte, out);
      ++i;
      continue;
    }
    // A character of the upper half breaks off any sequence: it is text.
    state_ = State::Text;
    if (byte >= 0x80) {
      out.append(upper.bytes[byte - 0x80].data(), upper.length[byte - 0x80]);
      ++i;
    } else if (byte == kEscByte) {
      state_ = State::Escape;
      out += static_cast<char>(byte);
      ++i;
    } else {
      size_t end = i + 1;
      while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) < 0x80 &&
             static_cast<uint8_t>(bytes[end]) != kEscByte)
        ++end;
      out.append(bytes.substr(i, end - i));
      i = end;
    }
  }
}

// Every byte of a sequence goes out as it is; only the end of ESC[2J adds
// the cursor home. Controls inside a sequence act where they stand, as on
// the terminal, and leave the sequence going; DEL is ignored there.
bool Cp437ToUtf8::InSequence(uint8_t byte, std::string& out) {
  out += static_cast<char>(byte);
  if (byte == kEscByte) {
    state_ = State::Escape;
    return false;
  }
  if (byte < 0x20 || byte == 0x7F) return false;
  if (state_ == State::Escape) {
    if (byte == '[') {
      state_ = State::Csi;
      paramCount_ = 0;
      paramsOverflow_ = false;
    } else if (!IsIntermediate(byte)) {
      state_ = State::Text;  // ESC and one final byte
    }
    return false;
  }
  if (IsParameter(byte) || IsIntermediate(byte)) {
    if (paramCount_ < params_.size()) {
      params_[paramCount_++] = static_cast<char>(byte);
    } else {
      paramsOverflow_ = true;
    }
    return false;
  }
  state_ = State::Text;  // the final byte
  const bool eraseDisplay =
      byte == 'J' && !paramsOverflow_ && std::string_view(params_.data(), paramCount_) == "2";
  if (eraseDisplay) out += kCursorHome;
  return eraseDisplay;
}

// The held bytes are a prefix of the home and plain ASCII, so when
// something else follows they are translated as usual, as if never held.
bool Cp437ToUtf8::SkipRepeatedHome(uint8_t byte, std::string& out) {
  if (byte == static_cast<uint8_t>(kCursorHome[homeBytes_])) {
    if (++homeBytes_ == kCursorHome.size()) {
      afterClear_ = false;
      homeBytes_ = 0;
    }
    return true;
  }
  const std::string_view held = kCursorHome.substr(0, homeBytes_);
  afterClear_ = false;
  homeBytes_ = 0;
  Encode(held, out);
  return false;
}

void Utf8ToCp437::Reset() {
  code_ = 0;
  least_ = 0;
  needed_ = 0;
}

std::optional<uint8_t> Utf8ToCp437::Start(uint8_t byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte <= 0xDF) {
    code_ = byte & 0x1F;
    least_ = 0x80;
    needed_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_ = byte & 0x0F;
    least_ = 0x800;
    needed_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_ = byte & 0x07;
    least_ = 0x10000;
    needed_ = 3;
  }
  // 0x80-0xC1 (a stray continuation, an overlong two-byte lead) and
  // 0xF5-0xFF never start a character.
  return std::nullopt;
}

std::optional<uint8_t> Utf8ToCp437::Feed(uint8_t byte) {
  if (needed_ == 0) return Start(byte);
  if ((byte & 0xC0) != 0x80) {
    Reset();
    return Start(byte);
  }
  code_ = (code_ << 6) | (byte & 0x3F);
  if (--needed_ != 0) return std::nullopt;
  const char32_t u = code_;
  const bool valid = u >= least_ && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
  Reset();
  if (!valid) return std::nullopt;
  const int pc = UnicodeToCp437(u);
  if (pc < 0) return std::nullopt;
  return static_cast<uint8_t>(pc);
}

}  // namespace door
