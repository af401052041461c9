// The node console protocol: what a running door and a watcher (kivo
// --console) say to each other over the node's Unix-domain stream socket.
//
// Every message is a frame: a 4-byte header and a payload.
//
//   byte 0     the message type (MessageType below)
//   byte 1     0 (any other value is a damaged frame)
//   bytes 2-3  the payload's length, little-endian, at most kMaxPayload
//
// Numbers in payloads are little-endian; texts are bytes counted by a
// length byte before them (names in CP437, as the door keeps them).
//
// A conversation:
//
//   watcher                          door
//   Hello (version, mode, size) -->
//                               <--  Info (node, caller, minutes left, idle)
//   mode List:                  <--  (the door closes the connection)
//   mode Type or View:          <--  Attached (the role granted) and Screen,
//                                    or Refused (a one-line reason), closed
//                               <--  Changes, Beep ... as the screen changes
//   Key (a PC key code)         -->  typed keys (the typing watcher only)
//                               <--  ShellStart, ShellOutput ..., ShellEnd
//   ShellInput, Resize          -->  while the shell runs
//                               <--  Bye (a one-line reason) as the door ends
//
// The watcher never gets the caller's bytes: it gets the cells of the
// door's screen model, which it draws as the local view does, so nothing a
// caller sends can reach the sysop's terminal as an escape sequence. The
// only bytes that go to the watcher's terminal as they are come from the
// sysop's own command interpreter, on a pty the door opened for it.
//
// Either side ends a connection whose frames are damaged (a header that is
// not one, a payload too long, a type the side does not take, a payload
// that does not decode); the door's call goes on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace door::nodeconsole {

// Changed whenever a message's layout changes; a door refuses a watcher of
// another version with a Refused that says which one it speaks.
inline constexpr uint16_t kProtocolVersion = 1;

inline constexpr size_t kHeaderSize = 4;
// The largest payload: a whole screen (4003 bytes) fits, so does a chunk of
// shell output.
inline constexpr size_t kMaxPayload = 8192;
// Shell output and input travel in chunks of at most this.
inline constexpr size_t kMaxShellChunk = 4096;
// Texts: the caller's name, the TERM name, a reason.
inline constexpr size_t kMaxName = 80;
inline constexpr size_t kMaxTerm = 64;
inline constexpr size_t kMaxReason = 200;

enum class MessageType : uint8_t {
  // watcher -> door
  Hello = 1,       // "NCON", u16 version, u8 mode, u16 rows, u16 cols, text TERM
  Key = 2,         // u16 PC key code: character in the low byte, or 0 and
                   // the scan code in the high byte for an extended key
  ShellInput = 3,  // 1 to kMaxShellChunk bytes for the shell's terminal
  Resize = 4,      // u16 rows, u16 cols of the watcher's terminal
  // door -> watcher
  Info = 16,         // u16 version, u16 node, i16 minutes left, u32 seconds
                     // idle, text caller's name
  Attached = 17,     // u8 role (Role below)
  Refused = 18,      // text reason
  Screen = 19,       // u8 cursor row, u8 cursor col, u8 cursor shown, then
                     // 25 x 80 cells of u8 character (CP437), u8 attribute
  Changes = 20,      // u8 cursor row, u8 cursor col, u8 cursor shown, then
                     // runs of u8 row, u8 col, u8 count and count cells
  Beep = 21,         // empty
  ShellStart = 22,   // empty: the sysop's shell takes the terminal
  ShellOutput = 23,  // 1 to kMaxShellChunk bytes from the shell's terminal
  ShellEnd = 24,     // empty: the shell is over, the screen comes back
  Bye = 25,          // text reason: the door is ending
};

// What a watcher asks for in its Hello.
enum class Mode : uint8_t {
  List = 0,  // the node's Info only
  Type = 1,  // watch and type: one such watcher per node at a time
  View = 2,  // watch only
};

// What a door grants in Attached.
enum class Role : uint8_t { Typing = 1, Viewing = 2 };

struct Message {
  MessageType type{};
  std::string payload;
};

// One frame, header and payload. The payload must be at most kMaxPayload.
std::string Frame(MessageType type, std::string_view payload);

// Cuts a byte stream into messages. Bytes are fed as they arrive; a damaged
// frame makes the reader damaged for good (the connection is to be ended).
class FrameReader {
 public:
  // Appends bytes; false once the stream is damaged.
  bool Feed(std::string_view bytes);
  // The next complete message, if one is there.
  std::optional<Message> Next();
  bool damaged() const { return damaged_; }
  // Bytes received but not yet taken as messages.
  size_t buffered() const { return buffer_.size() - start_; }

 private:
  bool CheckHeader();
  std::string buffer_;
  size_t start_ = 0;
  bool damaged_ = false;
};

// The messages' contents. Each Decode returns nothing when the payload is
// not a valid one of its type (a damaged message).

struct Hello {
  uint16_t version = kProtocolVersion;
  Mode mode = Mode::List;
  uint16_t rows = 25;
  uint16_t cols = 80;
  std::string term;  // [A-Za-z0-9._+-], at most kMaxTerm; may be empty
};
std::string EncodeHello(const Hello& hello);
// Decodes the version, and the rest when the version is ours: a Hello of
// another version decodes with only its version set.
std::optional<Hello> DecodeHello(std::string_view payload);

struct NodeInfo {
  uint16_t version = kProtocolVersion;
  uint16_t node = 0;
  int16_t minutesLeft = 0;
  uint32_t secondsIdle = 0;
  std::string caller;  // CP437, at most kMaxName
};
std::string EncodeInfo(const NodeInfo& info);
std::optional<NodeInfo> DecodeInfo(std::string_view payload);

struct TerminalSize {
  uint16_t rows = 25;
  uint16_t cols = 80;
};
std::string EncodeResize(TerminalSize size);
// Sizes of 1 to 1000 rows and columns.
std::optional<TerminalSize> DecodeResize(std::string_view payload);

std::string EncodeKey(uint16_t code);
// Any code but 0.
std::optional<uint16_t> DecodeKey(std::string_view payload);
// A PC key (one character, or a character 0 and the scan code) as its code,
// and back; 0 and "" for no key.
uint16_t CodeOfKey(std::string_view key);
std::string KeyOfCode(uint16_t code);

std::string EncodeRole(Role role);
std::optional<Role> DecodeRole(std::string_view payload);

// A reason or other one-line text, cut to kMaxReason.
std::string EncodeText(std::string_view text);
std::optional<std::string> DecodeText(std::string_view payload);

}  // namespace door::nodeconsole
