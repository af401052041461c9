// Keys from the sysop's terminal, decoded into PC keys.
//
// A PC key is a string: one character for an ordinary key, or a character 0
// followed by the PC scan code for F1-F10, the cursor keys, Home, End, PgUp,
// PgDn, Ins, Del and Alt plus a letter.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace door {

// Decodes terminal input bytes into PC keys, without blocking. ESC alone is
// told apart from the start of a sequence by a time-out, and so is a high
// byte alone (Alt plus a letter in the 8-bit meta form) from the start of a
// UTF-8 character: the caller feeds bytes as they come and calls Flush when
// no more arrived within it.
class KeyDecoder {
 public:
  enum class Result { Key, NeedMore, NoMatch };
  // Feeds one byte; when a key is complete it is appended to out.
  void Feed(uint8_t byte, std::deque<std::string>& out);
  // The time-out expired with a partial sequence pending: a lone ESC becomes
  // the ESC key and a lone high byte Alt + letter (or itself); any other
  // partial sequence or character is dropped (ESC + letter is Alt + letter).
  void Flush(std::deque<std::string>& out);
  bool pending() const { return !buf_.empty(); }

  // How far a partial sequence (starting with ESC) has got.
  static Result Classify(std::string_view seq);

  // A sequence is kept to this length; a longer one is still swallowed whole.
  static constexpr size_t kMaxSequence = 32;

 private:
  void FeedPlain(uint8_t byte, std::deque<std::string>& out);
  void FeedSequence(uint8_t byte, std::deque<std::string>& out);
  void FeedCharacter(uint8_t byte, std::deque<std::string>& out);
  std::string buf_;  // a partial ESC sequence or UTF-8 character
};

// PC scan-code key for a complete terminal sequence, or "" when the sequence
// is not in the table. Exposed for the key table's tests.
std::string PcKeyForSequence(std::string_view seq);

// A source of local keys.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Next key, "" when none is waiting. Never blocks.
  virtual std::string Poll() = 0;
  // The same, after a look at Fd() that found it readable (ready) or not:
  // a source whose keys all come through that descriptor skips its own
  // look when there was nothing. Keys already queued still come.
  virtual std::string PollAfterLook(bool /*ready*/) { return Poll(); }
  // Descriptor to wait on, -1 when there is none.
  virtual int Fd() const { return -1; }
  // Milliseconds until a partial key sequence times out, -1 when none.
  virtual int TimeoutMs() const { return -1; }
};

// Keys from a terminal: reads its descriptor without blocking and decodes
// the bytes. Owns the descriptor. When the terminal goes away (end of file,
// an I/O error) the descriptor is closed and no more keys come.
class TerminalKeys : public KeySource {
 public:
  // A lone ESC is taken as the ESC key when nothing follows it within this.
  static constexpr int kEscapeTimeMs = 50;

  explicit TerminalKeys(int fd) : fd_(fd) {}
  ~TerminalKeys() override;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  std::string Poll() override { return PollAfterLook(true); }
  std::string PollAfterLook(bool ready) override;
  int Fd() const override { return fd_; }
  int TimeoutMs() const override;

 private:
  void ReadAvailable();
  int fd_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  int64_t lastByteMs_ = 0;
};

}  // namespace door
