// Terminal key sequences to PC keys.
//
// Terminals disagree about their keys: xterm sends ESC O P for F1 where rxvt
// sends ESC [ 11 ~ and the Linux console ESC [ [ A; Home is ESC [ H, ESC [ 1 ~,
// ESC [ 7 ~ or ESC O H depending on the terminal and its keypad mode. All of
// them are in the one table below. A terminal's backspace key usually sends
// DEL (127), which the door expects as the PC's backspace (8), and its Enter
// key CR or LF, which the door expects as 13.
//
// Alt plus a letter comes in two forms: ESC followed by the letter (xterm
// with metaSendsEscape, VTE, konsole, tmux, the Linux console by default) or
// the letter's byte with the high bit set (rxvt's meta8, xterm outside UTF-8,
// the Linux console in metabit mode). Such a high byte is also how UTF-8
// begins a character, so a byte that can start one waits, like a lone ESC,
// for what follows: continuation bytes make it a character (taken as the PC
// character that shows it), anything else or the time-out makes it Alt plus
// the letter.
#include "console/keys.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cctype>

#include "console/control_codes.h"
#include "console/cp437.h"
#include "console/scan_codes.h"

namespace door {

namespace {


struct SequenceKey {
  std::string_view seq;  // without the leading ESC
  uint8_t scanCode;
};

// One row per sequence; the comment of each group names the terminals that
// send it (the same bytes often come from several).
constexpr SequenceKey kSequences[] = {
    // Cursor keys, normal mode: xterm, VT220, rxvt, Linux console.
    {"[A", scan::kUp}, {"[B", scan::kDown}, {"[C", scan::kRight}, {"[D", scan::kLeft},
    // Cursor keys, application mode: xterm, VT220, rxvt.
    {"OA", scan::kUp}, {"OB", scan::kDown}, {"OC", scan::kRight}, {"OD", scan::kLeft},
    // Home: xterm; VT220 Find and the Linux console; rxvt; xterm application mode.
    {"[H", scan::kHome}, {"[1~", scan::kHome}, {"[7~", scan::kHome}, {"OH", scan::kHome},
    // End: xterm; VT220 Select and the Linux console; rxvt; xterm application mode.
    {"[F", scan::kEnd}, {"[4~", scan::kEnd}, {"[8~", scan::kEnd}, {"OF", scan::kEnd},
    // Editing keypad (VT220 Prev, Next, Insert Here, Remove): every terminal.
    {"[5~", scan::kPgUp}, {"[6~", scan::kPgDn}, {"[2~", scan::kIns}, {"[3~", scan::kDel},
    // F1-F4: xterm and VT220 PF1-PF4.
    {"OP", scan::kF1}, {"OQ", scan::kF2}, {"OR", scan::kF3}, {"OS", scan::kF4},
    // F1-F4: rxvt and older xterm.
    {"[11~", scan::kF1}, {"[12~", scan::kF2}, {"[13~", scan::kF3}, {"[14~", scan::kF4},
    // F1-F5: Linux console.
    {"[[A", scan::kF1}, {"[[B", scan::kF2}, {"[[C", scan::kF3}, {"[[D", scan::kF4},
    {"[[E", scan::kF5},
    // F5-F12: xterm, rxvt; F6-F12 also VT220 and the Linux console.
    {"[15~", scan::kF5}, {"[17~", scan::kF6}, {"[18~", scan::kF7}, {"[19~", scan::kF8},
    {"[20~", scan::kF9}, {"[21~", scan::kF10}, {"[23~", scan::kF11}, {"[24~", scan::kF12},
};

std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParamOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }

std::string AltLetter(uint8_t letter) {
  return Extended(scan::AltLetter(static_cast<char>(std::toupper(letter))));
}

// UTF-8: a lead byte, then one to three continuation bytes.
bool IsUtf8Lead(uint8_t b) { return b >= 0xC2 && b <= 0xF4; }
bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }
size_t Utf8Length(uint8_t lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// A high byte that is no part of a UTF-8 character: Alt plus a letter in
// the 8-bit meta form, otherwise the PC character itself (a terminal that
// sends code page 437).
std::string HighByteKey(uint8_t b) {
  const uint8_t low = b & 0x7F;
  return IsLetter(low) ? AltLetter(low) : std::string(1, static_cast<char>(b));
}

// A complete UTF-8 character as the PC character that shows it; "" for an
// overlong or otherwise invalid form and for a character the code page
// does not have.
std::string Utf8Key(std::string_view bytes) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  char32_t cp = lead & (bytes.size() == 2 ? 0x1F : bytes.size() == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < bytes.size(); ++i)
    cp = (cp << 6) | (static_cast<uint8_t>(bytes[i]) & 0x3F);
  constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[bytes.size()] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "";
  const int pc = UnicodeToCp437(cp);
  return pc < 0 ? std::string() : std::string(1, static_cast<char>(pc));
}

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string PcKeyForSequence(std::string_view seq) {
  if (seq.size() < 2 || static_cast<uint8_t>(seq[0]) != kEscByte) return "";
  const std::string_view body = seq.substr(1);
  for (const auto& entry : kSequences) {
    if (entry.seq == body) return Extended(entry.scanCode);
  }
  if (body.size() == 1 && IsLetter(static_cast<uint8_t>(body[0])))
    return AltLetter(static_cast<uint8_t>(body[0]));
  return "";
}

KeyDecoder::Result KeyDecoder::Classify(std::string_view seq) {
  if (seq.empty() || static_cast<uint8_t>(seq[0]) != kEscByte) return Result::NoMatch;
  if (seq.size() == 1) return Result::NeedMore;
  const auto at = [&](size_t i) { return static_cast<uint8_t>(seq[i]); };
  const uint8_t intro = at(1);
  if (intro != '[' && intro != 'O') return IsLetter(intro) ? Result::Key : Result::NoMatch;
  if (seq.size() == 2) return Result::NeedMore;
  size_t i = 2;
  // The Linux console's ESC [ [ letter function keys.
  if (intro == '[' && at(2) == '[') {
    if (seq.size() == 3) return Result::NeedMore;
    return seq.size() == 4 && IsFinal(at(3)) ? Result::Key : Result::NoMatch;
  }
  for (; i + 1 < seq.size(); ++i) {
    if (!IsParamOrIntermediate(at(i))) return Result::NoMatch;
  }
  if (IsParamOrIntermediate(at(i))) return Result::NeedMore;
  return IsFinal(at(i)) ? Result::Key : Result::NoMatch;
}

void KeyDecoder::Feed(uint8_t byte, std::deque<std::string>& out) {
  if (buf_.empty()) {
    FeedPlain(byte, out);
  } else if (static_cast<uint8_t>(buf_[0]) == kEscByte) {
    FeedSequence(byte, out);
  } else {
    FeedCharacter(byte, out);
  }
}

void KeyDecoder::FeedSequence(uint8_t byte, std::deque<std::string>& out) {
  buf_.push_back(static_cast<char>(byte));
  switch (Classify(buf_)) {
    case Result::Key: {
      std::string key = PcKeyForSequence(buf_);
      if (!key.empty()) out.push_back(std::move(key));  // unknown: swallowed
      buf_.clear();
      return;
    }
    case Result::NeedMore:
      // Keep an endless parameter run bounded; the sequence is unknown by
      // now and is still swallowed up to its final byte.
      if (buf_.size() > kMaxSequence) buf_.erase(buf_.size() - 2, 1);
      return;
    case Result::NoMatch:
      buf_.pop_back();
      // ESC and a byte that starts no sequence: the ESC key, then that byte.
      // A broken sequence is dropped and the byte taken afresh.
      if (buf_.size() == 1) out.push_back(std::string(1, '\x1b'));
      buf_.clear();
      FeedPlain(byte, out);
      return;
  }
}

void KeyDecoder::FeedCharacter(uint8_t byte, std::deque<std::string>& out) {
  if (!IsContinuation(byte)) {
    // The high byte began no UTF-8 character after all.
    Flush(out);
    FeedPlain(byte, out);
    return;
  }
  buf_.push_back(static_cast<char>(byte));
  if (buf_.size() < Utf8Length(static_cast<uint8_t>(buf_[0]))) return;
  std::string key = Utf8Key(buf_);
  if (!key.empty()) out.push_back(std::move(key));
  buf_.clear();
}

void KeyDecoder::FeedPlain(uint8_t byte, std::deque<std::string>& out) {
  if (byte == kEscByte || IsUtf8Lead(byte)) {
    buf_.assign(1, static_cast<char>(byte));
    return;
  }
  switch (byte) {
    case 127: out.push_back(std::string(1, '\x08')); return;
    case '\n':
    case '\r': out.push_back(std::string(1, '\r')); return;
    default: break;
  }
  out.push_back(byte >= 0x80 ? HighByteKey(byte) : std::string(1, static_cast<char>(byte)));
}

void KeyDecoder::Flush(std::deque<std::string>& out) {
  const bool sequence = !buf_.empty() && static_cast<uint8_t>(buf_[0]) == kEscByte;
  if (buf_.size() == 1) {
    // A lone ESC is the ESC key; a lone high byte is what it is on its own.
    out.push_back(sequence ? std::string(1, '\x1b') : HighByteKey(static_cast<uint8_t>(buf_[0])));
  } else if (sequence && buf_.size() == 2 && IsLetter(static_cast<uint8_t>(buf_[1]))) {
    out.push_back(PcKeyForSequence(buf_));  // ESC O that went no further: Alt-O
  }
  // Anything longer is a broken sequence or character: dropped.
  buf_.clear();
}

TerminalKeys::~TerminalKeys() {
  if (fd_ >= 0) close(fd_);
}

void TerminalKeys::ReadAvailable() {
  if (fd_ < 0) return;
  uint8_t buf[256];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], keys_);
      lastByteMs_ = MonotonicMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // End of file or an error: the terminal is gone. Closing the descriptor
    // keeps the input loop from waking on its hang-up for ever.
    close(fd_);
    fd_ = -1;
    decoder_.Flush(keys_);
    return;
  }
}

std::string TerminalKeys::PollAfterLook(bool ready) {
  if (ready) ReadAvailable();
  if (decoder_.pending() && MonotonicMs() - lastByteMs_ >= kEscapeTimeMs) {
    decoder_.Flush(keys_);
  }
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

int TerminalKeys::TimeoutMs() const {
  if (!keys_.empty()) return 0;
  if (!decoder_.pending()) return -1;
  const int64_t left = kEscapeTimeMs - (MonotonicMs() - lastByteMs_);
  return static_cast<int>(std::clamp<int64_t>(left, 0, kEscapeTimeMs));
}

}  // namespace door
