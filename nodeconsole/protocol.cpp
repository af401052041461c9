// Frames and the small messages of the node console protocol.
#include "nodeconsole/protocol.h"

#include <algorithm>

#include "nodeconsole/wire.h"

namespace door::nodeconsole {

namespace {

// These four bytes go out bare, with no length byte before them, so DecodeHello can turn away a
// foreign stream before it reads a number.
constexpr std::string_view kHelloMagic = "NCON";
constexpr uint16_t kMaxTerminalSide = 1000;

// The enum has a fixed underlying type, so casting any byte to it is defined and unlisted values
// fall through to false. A new message type must be listed here too, or its frames damage the
// reader. Direction is not judged: a door-to-watcher type passes on either side.
bool KnownType(uint8_t type) {
  switch (static_cast<MessageType>(type)) {
    case MessageType::Hello:
    case MessageType::Key:
    case MessageType::ShellInput:
    case MessageType::Resize:
    case MessageType::Info:
    case MessageType::Attached:
    case MessageType::Refused:
    case MessageType::Screen:
    case MessageType::Changes:
    case MessageType::Beep:
    case MessageType::ShellStart:
    case MessageType::ShellOutput:
    case MessageType::ShellEnd:
    case MessageType::Bye:
      return true;
  }
  return false;
}

bool TermCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '.' || c == '_' || c == '+' || c == '-';
}

}  // namespace

// The length field and the payload are cut at the same limit, so the header stays true to what
// follows it. A two-byte Key payload gives the header 2, 0, 2, 0.
std::string Frame(MessageType type, std::string_view payload) {
  std::string frame;
  frame.reserve(kHeaderSize + payload.size());
  PutU8(frame, static_cast<uint8_t>(type));
  PutU8(frame, 0);
  PutU16(frame, static_cast<uint16_t>(std::min(payload.size(), kMaxPayload)));
  frame.append(payload.substr(0, kMaxPayload));
  return frame;
}

bool FrameReader::Feed(std::string_view bytes) {
  if (damaged_) return false;
  // Taken messages are let go before more is kept.
  if (start_ > 0) {
    // Next hands out copies, so erasing the taken bytes leaves no message dangling.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
  return CheckHeader();
}

// The header at the front is judged as soon as it is complete, so a stream
// of garbage is refused before its payload is ever kept.
bool FrameReader::CheckHeader() {
  // Too few bytes for a header is not damage; the next Feed looks again.
  if (buffered() < kHeaderSize) return true;
  const auto* h = reinterpret_cast<const uint8_t*>(buffer_.data() + start_);
  const size_t length = static_cast<size_t>(h[2]) | (static_cast<size_t>(h[3]) << 8);
  if (!KnownType(h[0]) || h[1] != 0 || length > kMaxPayload) {
    // Damage is final: the buffer is emptied and later Feeds return false without keeping
    // anything.
    damaged_ = true;
    buffer_.clear();
    start_ = 0;
  }
  return !damaged_;
}

std::optional<Message> FrameReader::Next() {
  if (damaged_ || buffered() < kHeaderSize) return std::nullopt;
  const auto* h = reinterpret_cast<const uint8_t*>(buffer_.data() + start_);
  const size_t length = static_cast<size_t>(h[2]) | (static_cast<size_t>(h[3]) << 8);
  // Nothing is consumed yet, so the same frame is tried again after more bytes arrive.
  if (buffered() < kHeaderSize + length) return std::nullopt;
  Message message{static_cast<MessageType>(h[0]), buffer_.substr(start_ + kHeaderSize, length)};
  start_ += kHeaderSize + length;
  // The frame behind this one is now at the front. If its header is bad, the reader becomes
  // damaged here, yet the good message before it is still returned.
  CheckHeader();
  return message;
}

std::string EncodeHello(const Hello& hello) {
  std::string out(kHelloMagic);
  PutU16(out, hello.version);
  PutU8(out, static_cast<uint8_t>(hello.mode));
  PutU16(out, hello.rows);
  PutU16(out, hello.cols);
  std::string term = hello.term;
  // An unfit TERM is sent as empty, not cut, since DecodeHello would refuse the whole Hello for
  // it.
  if (term.size() > kMaxTerm || !std::all_of(term.begin(), term.end(), TermCharacter)) term.clear();
  PutText(out, term);
  return out;
}

std::optional<Hello> DecodeHello(std::string_view payload) {
  WireReader in(payload);
  Hello hello;
  if (in.Bytes(kHelloMagic.size()) != kHelloMagic || !in.U16(hello.version)) return std::nullopt;
  // The layout past the version may differ, so nothing more is read; mode and size are still the
  // defaults, and the caller must compare the version first.
  if (hello.version != kProtocolVersion) return hello;
  uint8_t mode = 0;
  // This range check relies on the modes running from 0 without gaps, with View the highest.
  if (!in.U8(mode) || mode > static_cast<uint8_t>(Mode::View)) return std::nullopt;
  hello.mode = static_cast<Mode>(mode);
  if (!in.U16(hello.rows) || !in.U16(hello.cols) || !in.Text(hello.term, kMaxTerm) || !in.AtEnd())
    return std::nullopt;
  if (!std::all_of(hello.term.begin(), hello.term.end(), TermCharacter)) return std::nullopt;
  if (hello.rows == 0 || hello.cols == 0 || hello.rows > kMaxTerminalSide ||
      hello.cols > kMaxTerminalSide)
    return std::nullopt;
  return hello;
}

std::string EncodeInfo(const NodeInfo& info) {
  std::string out;
  PutU16(out, info.version);
  PutU16(out, info.node);
  // Negative minutes travel as two's complement: -5 is sent as 65531, and DecodeInfo's cast to
  // int16_t brings back -5.
  PutU16(out, static_cast<uint16_t>(info.minutesLeft));
  PutU32(out, info.secondsIdle);
  PutText(out, std::string_view(info.caller).substr(0, kMaxName));
  return out;
}

std::optional<NodeInfo> DecodeInfo(std::string_view payload) {
  WireReader in(payload);
  NodeInfo info;
  uint16_t minutes = 0;
  if (!in.U16(info.version) || !in.U16(info.node) || !in.U16(minutes) ||
      !in.U32(info.secondsIdle) || !in.Text(info.caller, kMaxName) || !in.AtEnd())
    return std::nullopt;
  info.minutesLeft = static_cast<int16_t>(minutes);
  return info;
}

std::string EncodeResize(TerminalSize size) {
  std::string out;
  PutU16(out, size.rows);
  PutU16(out, size.cols);
  return out;
}

std::optional<TerminalSize> DecodeResize(std::string_view payload) {
  WireReader in(payload);
  TerminalSize size;
  if (!in.U16(size.rows) || !in.U16(size.cols) || !in.AtEnd()) return std::nullopt;
  if (size.rows == 0 || size.cols == 0 || size.rows > kMaxTerminalSide ||
      size.cols > kMaxTerminalSide)
    return std::nullopt;
  return size;
}

std::string EncodeKey(uint16_t code) {
  std::string out;
  PutU16(out, code);
  return out;
}

std::optional<uint16_t> DecodeKey(std::string_view payload) {
  WireReader in(payload);
  uint16_t code = 0;
  if (!in.U16(code) || !in.AtEnd() || code == 0) return std::nullopt;
  return code;
}

// The uint8_t casts keep characters above 127 from sign-extending into the high byte. "A" gives
// 0x41; a 0 followed by scan code 0x3B gives 0x3B00.
uint16_t CodeOfKey(std::string_view key) {
  if (key.empty()) return 0;
  const auto low = static_cast<uint16_t>(static_cast<uint8_t>(key[0]));
  const auto high = static_cast<uint16_t>(key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0);
  return static_cast<uint16_t>(low | (high << 8));
}

std::string KeyOfCode(uint16_t code) {
  const char low = static_cast<char>(code & 0xFF);
  const char high = static_cast<char>(code >> 8);
  if (code == 0) return "";
  // A nonzero low byte makes it a plain character and the high byte is dropped: 0x3B41 gives "A".
  if (low != 0) return std::string(1, low);
  // The brace list keeps the leading 0 as a real character, giving a string of length two.
  return std::string{'\0', high};
}

std::string EncodeRole(Role role) {
  std::string out;
  PutU8(out, static_cast<uint8_t>(role));
  return out;
}

std::optional<Role> DecodeRole(std::string_view payload) {
  WireReader in(payload);
  uint8_t role = 0;
  if (!in.U8(role) || !in.AtEnd()) return std::nullopt;
  // Roles start at 1, so a zeroed byte is refused.
  if (role != static_cast<uint8_t>(Role::Typing) && role != static_cast<uint8_t>(Role::Viewing))
    return std::nullopt;
  return static_cast<Role>(role);
}

std::string EncodeText(std::string_view text) {
  std::string out;
  PutText(out, text.substr(0, kMaxReason));
  return out;
}

std::optional<std::string> DecodeText(std::string_view payload) {
  WireReader in(payload);
  std::string text;
  // Bytes left over after the text make the payload invalid, as in the other decoders that read to
  // the end.
  if (!in.Text(text, kMaxReason) || !in.AtEnd()) return std::nullopt;
  return text;
}

}  // namespace door::nodeconsole
