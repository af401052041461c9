// The telnet protocol on a socket handed over by the BBS (RFC 854/855), as
// far as a door needs it: the caller's bytes with the protocol taken out,
// and our bytes made safe for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace door {

namespace telnet {
inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;  // subnegotiation begins
inline constexpr uint8_t kSe = 240;  // subnegotiation ends
inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kEcho = 1;
inline constexpr uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

// The caller's side of the stream, one byte at a time, across reads.
//
// Taken out: option negotiation (IAC DO/DONT/WILL/WONT x), subnegotiation
// (IAC SB ... IAC SE, however long), and the other commands (NOP, AYT, ...).
// IAC IAC is one data byte 255. CR NUL and CR LF, which a client sends for
// the Enter key, are one CR.
//
// Every negotiation is answered at once, so the client never waits on us:
// the door itself echoes, sends 8-bit data and needs no go-ahead, so it
// agrees to DO ECHO, DO BINARY, DO SUPPRESS-GO-AHEAD and to the client's
// WILL BINARY and WILL SUPPRESS-GO-AHEAD; every other option is refused.
// The BBS negotiated before the door started and the door does not know
// what it agreed, so each side of each option starts unknown; a request is
// answered when it changes our view of the option and never when it
// confirms it, so two sides that both follow the rule cannot loop.
class TelnetFilter {
 public:
  // Filters bytes[0, count) in place and returns how many are the caller's
  // data (at most count). Answers are appended to replies.
  size_t Filter(uint8_t* bytes, size_t count, std::string& replies);
  // Back to the start of a stream, every option unknown.
  void Reset();

 private:
  enum class State : uint8_t { Data, Command, Option, Sub, SubIac };
  enum class Side : uint8_t { Unknown, On, Off };
  // One byte; true when it is the caller's data.
  bool Take(uint8_t byte, std::string& replies);
  bool Command(uint8_t byte);
  void Negotiate(uint8_t verb, uint8_t option, std::string& replies);

  State state_ = State::Data;
  bool crPending_ = false;  // the last data byte was a CR
  uint8_t verb_ = 0;
  std::array<Side, 256> ours_{};    // options we do
  std::array<Side, 256> theirs_{};  // options the client does
};

// The bytes to send for data: every 255 doubled (IAC IAC).
void TelnetEscape(std::string_view data, std::string& out);

}  // namespace door
