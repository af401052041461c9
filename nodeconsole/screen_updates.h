// The screen model on the wire: a whole screen on attach, then the cells
// that changed. The door encodes from its model; the watcher applies the
// messages to a model of its own, which its view draws.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "nodeconsole/protocol.h"

namespace door::nodeconsole {

// What a watcher was last sent: the cells and the cursor.
struct ScreenImage {
  std::array<Cell, ScreenModel::kRows * ScreenModel::kCols> cells{};
  int row = 1, col = 1;
  bool cursorShown = true;

  static ScreenImage Of(const ScreenModel& screen);
};

// A whole screen: a Screen payload.
std::string EncodeScreen(const ScreenModel& screen);

// What brings a watcher from what it was sent to the model as it is: a
// Changes message, or a Screen message when that is no longer; nothing when
// nothing changed. sent becomes the model's image.
std::optional<Message> EncodeUpdate(ScreenImage& sent, const ScreenModel& screen);

// Applies a Screen or Changes payload to a watcher's model. A payload that
// does not decode (a cell off the screen, a short run, bytes left over)
// changes nothing and answers false.
bool ApplyScreen(std::string_view payload, ScreenModel& model);
bool ApplyChanges(std::string_view payload, ScreenModel& model);

}  // namespace door::nodeconsole
