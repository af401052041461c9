// Terminal key sequences to PC keys.
//
// Terminals disagree about their keys: xterm sends ESC O P for F1 where rxvt
// sends ESC [ 11 ~ and the Linux console ESC [ [ A; Home is ESC [ H, ESC [ 1 ~,
// ESC [ 7 ~ or ESC O H depending on the terminal and its keypad mode. All of
// them are in the one table below. A terminal's backspace key usually sends
// DEL (127), which the door expects as the PC's backspace (8), and its Enter
// key CR or LF, which the door expects as 13.
#include "console/keys.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cctype>

#include "console/scan_codes.h"

namespace door {

namespace {

constexpr uint8_t kEsc = 0x1B;

using namespace scan;

struct SequenceKey {
  std::string_view seq;  // without the leading ESC
  uint8_t scanCode;
};

constexpr SequenceKey kSequences[] = {
    // Cursor keys, normal and application keypad mode.
    {"[A", kUp}, {"[B", kDown}, {"[C", kRight}, {"[D", kLeft},
    {"OA", kUp}, {"OB", kDown}, {"OC", kRight}, {"OD", kLeft},
    // Home and End: xterm, VT220, rxvt, application mode.
    {"[H", kHome}, {"[1~", kHome}, {"[7~", kHome}, {"OH", kHome},
    {"[F", kEnd}, {"[4~", kEnd}, {"[8~", kEnd}, {"OF", kEnd},
    // Editing keypad.
    {"[5~", kPgUp}, {"[6~", kPgDn}, {"[2~", kIns}, {"[3~", kDel},
    // F1-F4: xterm, rxvt/VT, Linux console (which also sends F5 this way).
    {"OP", kF1}, {"OQ", kF2}, {"OR", kF3}, {"OS", kF4},
    {"[11~", kF1}, {"[12~", kF2}, {"[13~", kF3}, {"[14~", kF4},
    {"[[A", kF1}, {"[[B", kF2}, {"[[C", kF3}, {"[[D", kF4}, {"[[E", kF5},
    // F5-F10.
    {"[15~", kF5}, {"[17~", kF6}, {"[18~", kF7}, {"[19~", kF8},
    {"[20~", kF9}, {"[21~", kF10},
};

std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParamOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string PcKeyForSequence(std::string_view seq) {
  if (seq.size() < 2 || static_cast<uint8_t>(seq[0]) != kEsc) return "";
  const std::string_view body = seq.substr(1);
  for (const auto& entry : kSequences) {
    if (entry.seq == body) return Extended(entry.scanCode);
  }
  if (body.size() == 1 && IsLetter(static_cast<uint8_t>(body[0]))) {
    const int letter = std::toupper(static_cast<unsigned char>(body[0])) - 'A';
    return Extended(kLetter[letter]);
  }
  return "";
}

KeyDecoder::Result KeyDecoder::Classify(std::string_view seq) {
  if (seq.empty() || static_cast<uint8_t>(seq[0]) != kEsc) return Result::NoMatch;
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
    return;
  }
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

void KeyDecoder::FeedPlain(uint8_t byte, std::deque<std::string>& out) {
  switch (byte) {
    case kEsc: buf_.assign(1, '\x1b'); return;
    case 127: out.push_back(std::string(1, '\x08')); return;
    case '\n':
    case '\r': out.push_back(std::string(1, '\r')); return;
    default: out.push_back(std::string(1, static_cast<char>(byte))); return;
  }
}

void KeyDecoder::Flush(std::deque<std::string>& out) {
  if (buf_.size() == 1) {
    out.push_back(std::string(1, '\x1b'));
  } else if (buf_.size() == 2 && IsLetter(static_cast<uint8_t>(buf_[1]))) {
    out.push_back(PcKeyForSequence(buf_));  // ESC O that went no further: Alt-O
  }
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

std::string TerminalKeys::Poll() {
  ReadAvailable();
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
