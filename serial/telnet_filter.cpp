#include "serial/telnet_filter.h"

namespace door {

namespace {

using namespace telnet;

constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';
constexpr uint8_t kNul = 0;

// What the door agrees to do itself, and to let the client do.
bool WeWill(uint8_t option) {
  return option == kBinary || option == kEcho || option == kSuppressGoAhead;
}
bool TheyMay(uint8_t option) { return option == kBinary || option == kSuppressGoAhead; }

void Reply(std::string& replies, uint8_t verb, uint8_t option) {
  replies += static_cast<char>(kIac);
  replies += static_cast<char>(verb);
  replies += static_cast<char>(option);
}

}  // namespace

void TelnetFilter::Reset() { *this = TelnetFilter{}; }

size_t TelnetFilter::Filter(uint8_t* bytes, size_t count, std::string& replies) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    if (Take(byte, replies)) bytes[kept++] = byte;
  }
  return kept;
}

// A command between a CR and its NUL or LF is out of band: the pair still
// counts as one, so the CR stays pending across it.
bool TelnetFilter::Take(uint8_t byte, std::string& replies) {
  switch (state_) {
    case State::Data:
      if (byte == kIac) {
        state_ = State::Command;
        return false;
      }
      if (crPending_ && (byte == kNul || byte == kLf)) {
        crPending_ = false;
        return false;
      }
      crPending_ = byte == kCr;
      return true;
    case State::Command:
      return Command(byte);
    case State::Option:
      state_ = State::Data;
      Negotiate(verb_, byte, replies);
      return false;
    case State::Sub:
      if (byte == kIac) state_ = State::SubIac;
      return false;
    case State::SubIac:
      // IAC IAC is a 255 inside the subnegotiation; any command but SE
      // there means the client never closed it: the command stands.
      if (byte == kSe) {
        state_ = State::Data;
      } else if (byte == kIac) {
        state_ = State::Sub;
      } else {
        return Command(byte);
      }
      return false;
  }
  return false;
}

// The byte after an IAC outside a subnegotiation.
bool TelnetFilter::Command(uint8_t byte) {
  state_ = State::Data;
  if (byte == kIac) {  // an escaped data byte 255
    crPending_ = false;
    return true;
  }
  if (byte == kDo || byte == kDont || byte == kWill || byte == kWont) {
    verb_ = byte;
    state_ = State::Option;
  } else if (byte == kSb) {
    state_ = State::Sub;
  }
  return false;  // NOP, AYT, GA and the others need nothing from a door
}

void TelnetFilter::Negotiate(uint8_t verb, uint8_t option, std::string& replies) {
  switch (verb) {
    case kDo:
      if (!WeWill(option)) {
        ours_[option] = Side::Off;
        Reply(replies, kWont, option);
      } else if (ours_[option] != Side::On) {
        ours_[option] = Side::On;
        Reply(replies, kWill, option);
      }
      return;
    case kDont:
      if (ours_[option] != Side::Off) {
        ours_[option] = Side::Off;
        Reply(replies, kWont, option);
      }
      return;
    case kWill:
      if (!TheyMay(option)) {
        theirs_[option] = Side::Off;
        Reply(replies, kDont, option);
      } else if (theirs_[option] != Side::On) {
        theirs_[option] = Side::On;
        Reply(replies, kDo, option);
      }
      return;
    case kWont:
      if (theirs_[option] != Side::Off) {
        theirs_[option] = Side::Off;
        Reply(replies, kDont, option);
      }
      return;
  }
}

void TelnetEscape(std::string_view data, std::string& out) {
  out.reserve(out.size() + data.size() + 8);
  for (char c : data) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
}

}  // namespace door
