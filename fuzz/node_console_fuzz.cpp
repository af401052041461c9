// The node console protocol on arbitrary bytes, as either side reads them:
// the reader keeps at most one frame more than it was fed, a damaged stream
// stays damaged, every message that decodes encodes back to itself, and a
// screen update either applies whole or leaves the watcher's model as it
// was, its cursor on the screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "fuzz_call.h"
#include "nodeconsole/protocol.h"
#include "nodeconsole/screen_updates.h"

namespace {

using namespace door::nodeconsole;

void CheckRoundTrip(const Message& m) {
  switch (m.type) {
    case MessageType::Hello:
      if (auto hello = DecodeHello(m.payload); hello && hello->version == kProtocolVersion)
        FUZZ_CHECK(EncodeHello(*hello) == m.payload);
      break;
    case MessageType::Info:
      if (auto info = DecodeInfo(m.payload)) FUZZ_CHECK(EncodeInfo(*info) == m.payload);
      break;
    case MessageType::Key:
      if (auto code = DecodeKey(m.payload)) {
        FUZZ_CHECK(EncodeKey(*code) == m.payload);
        FUZZ_CHECK(CodeOfKey(KeyOfCode(*code)) == (*code & 0xFF ? *code & 0xFF : *code));
      }
      break;
    case MessageType::Resize:
      if (auto size = DecodeResize(m.payload)) FUZZ_CHECK(EncodeResize(*size) == m.payload);
      break;
    case MessageType::Attached:
      if (auto role = DecodeRole(m.payload)) FUZZ_CHECK(EncodeRole(*role) == m.payload);
      break;
    case MessageType::Refused:
    case MessageType::Bye:
      if (auto text = DecodeText(m.payload)) FUZZ_CHECK(EncodeText(*text) == m.payload);
      break;
    default:
      break;
  }
}

void CheckUpdate(const Message& m, door::ScreenModel& model) {
  if (m.type != MessageType::Screen && m.type != MessageType::Changes) return;
  const door::ScreenModel before = model;
  const bool applied = m.type == MessageType::Screen ? ApplyScreen(m.payload, model)
                                                     : ApplyChanges(m.payload, model);
  if (!applied) {
    FUZZ_CHECK(model.cells() == before.cells());
    FUZZ_CHECK(model.row() == before.row() && model.col() == before.col());
  }
  FUZZ_CHECK(model.row() >= 1 && model.row() <= door::ScreenModel::kRows);
  FUZZ_CHECK(model.col() >= 1 && model.col() <= door::ScreenModel::kCols);
  // Whatever the model now holds, the door's own updates bring a copy to it.
  ScreenImage sent;
  door::ScreenModel copy;
  sent = ScreenImage::Of(copy);
  if (auto update = EncodeUpdate(sent, model)) {
    FUZZ_CHECK(update->payload.size() <= kMaxPayload);
    FUZZ_CHECK(update->type == MessageType::Screen ? ApplyScreen(update->payload, copy)
                                                   : ApplyChanges(update->payload, copy));
  }
  FUZZ_CHECK(copy.cells() == model.cells());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FrameReader reader;
  door::ScreenModel model;
  bool damaged = false;
  // The stream arrives in pieces whose sizes the input's first byte picks.
  const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
  for (size_t at = 0; at < size; at += piece) {
    const bool fed = reader.Feed(bytes.substr(at, piece));
    FUZZ_CHECK(fed == !reader.damaged());
    if (damaged) FUZZ_CHECK(!fed);
    while (auto message = reader.Next()) {
      FUZZ_CHECK(message->payload.size() <= kMaxPayload);
      CheckRoundTrip(*message);
      CheckUpdate(*message, model);
    }
    damaged = reader.damaged();
    FUZZ_CHECK(reader.buffered() < kHeaderSize + kMaxPayload + piece);
  }
  return 0;
}
