// The in-memory link the tests talk to the door over: scripted incoming
// bytes, captured outgoing bytes, a carrier a test can drop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serial/serial.h"

namespace door {

// UseTestLink puts it in as the backend that every later SerialOpen opens
// (SetLinkBackendFactory), and opens it; a second call returns the same link
// (reopened if it was closed). A FOSSIL open answers fossilAnswer and leaves
// the link closed unless that is kFossilSignature. After SerialClose, sent and
// the counters stay readable until SerialReset, which takes the link away.
struct TestLink {
  std::string incoming;  // bytes the caller will send, read from the front
  // Bytes the caller sends after those, received a block at a time once
  // incoming is all read (a long stream, read without copying it whole at
  // every byte); a purge does not touch them.
  std::string arriving;
  static constexpr size_t kArrivingBlock = 4096;
  std::string sent;      // every byte the door sent
  bool carrier = true;
  bool dtr = true;
  bool open = false;
  int opens = 0, closes = 0, purges = 0;    // opens counts every attempt
  int16_t fossilAnswer = kFossilSignature;  // what a FOSSIL open answers
  // Bytes SerialSend still delivers before the carrier drops, counted down
  // across sends; -1 (never) again once it has dropped.
  int64_t dropCarrierAfter = -1;
};
TestLink& UseTestLink();

}  // namespace door
