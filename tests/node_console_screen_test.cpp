// The screen on the wire: what a watcher applies of the door's updates is
// the door's model, cell for cell and cursor too, and a damaged update
// changes nothing.
#include <gtest/gtest.h>

#include <random>

#include "console/screen.h"
#include "nodeconsole/screen_updates.h"

namespace door::nodeconsole {
namespace {

// Puts random cells, then moves and shows or hides the cursor. Positions count from 1, and a cell
// may be hit twice, so cells is the most that can change. The order in which the arguments draw
// from rng is up to the compiler, so one seed need not give the same screen on every build.
void Scribble(ScreenModel& screen, std::mt19937& rng, int cells) {
  std::uniform_int_distribution<int> row(1, ScreenModel::kRows), col(1, ScreenModel::kCols),
      byte(0, 255);
  for (int i = 0; i < cells; ++i)
    screen.Put(row(rng), col(rng),
               Cell{static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng))});
  screen.MoveTo(row(rng), col(rng));
  screen.SetCursorVisible(byte(rng) % 2 == 0);
}

void ExpectSame(const ScreenModel& a, const ScreenModel& b) {
  EXPECT_EQ(a.cells(), b.cells());
  EXPECT_EQ(a.row(), b.row());
  EXPECT_EQ(a.col(), b.col());
  EXPECT_EQ(a.cursorVisible(), b.cursorVisible());
}

// Any type but Screen is taken as Changes, so pass only what EncodeUpdate returned.
bool Apply(const Message& message, ScreenModel& model) {
  return message.type == MessageType::Screen ? ApplyScreen(message.payload, model)
                                             : ApplyChanges(message.payload, model);
}

TEST(NodeConsoleScreen, UpdatesBringTheWatchersModelToTheDoors) {
  std::mt19937 rng(16);
  ScreenModel door, watcher;
  // Changes hold only what differs from the last image sent, so the watcher must start from a
  // whole screen.
  ASSERT_TRUE(ApplyScreen(EncodeScreen(door), watcher));
  // Taken once; the loop never refreshes it and leaves that to EncodeUpdate.
  ScreenImage sent = ScreenImage::Of(door);
  // From a few cells to most of the screen: changed runs, then whole screens.
  for (int cells : {1, 2, 5, 40, 300, 1500, 5000}) {
    Scribble(door, rng, cells);
    const auto update = EncodeUpdate(sent, door);
    ASSERT_TRUE(update.has_value()) << cells;
    // A FrameReader refuses a longer payload as damage, which would end the watcher's stream.
    EXPECT_LE(update->payload.size(), kMaxPayload) << cells;
    ASSERT_TRUE(Apply(*update, watcher)) << cells;
    ExpectSame(watcher, door);
  }
}

TEST(NodeConsoleScreen, NothingChangedSendsNothingAndTheCursorAloneIsSent) {
  ScreenModel door, watcher;
  ScreenImage sent = ScreenImage::Of(door);
  EXPECT_FALSE(EncodeUpdate(sent, door).has_value());
  door.MoveTo(24, 1);
  const auto update = EncodeUpdate(sent, door);
  ASSERT_TRUE(update.has_value());
  EXPECT_EQ(update->type, MessageType::Changes);
  // Just the cursor's row, column and shown flag, with no runs after them.
  EXPECT_EQ(update->payload.size(), 3u);
  ASSERT_TRUE(Apply(*update, watcher));
  EXPECT_EQ(watcher.row(), 24);
}

TEST(NodeConsoleScreen, AScreenChangedAllOverGoesWhole) {
  ScreenModel door;
  ScreenImage sent = ScreenImage::Of(door);
  // A run cannot pass column 80, so as runs this would take 25 * (3 + 2 * 80) = 4075 bytes,
  // against 4000 for the cells alone.
  for (int r = 1; r <= ScreenModel::kRows; ++r)
    for (int c = 1; c <= ScreenModel::kCols; ++c) door.Put(r, c, Cell{'#', 0x1F});
  const auto update = EncodeUpdate(sent, door);
  ASSERT_TRUE(update.has_value());
  EXPECT_EQ(update->type, MessageType::Screen);
}

TEST(NodeConsoleScreen, ADamagedUpdateChangesNothing) {
  // Row 1, column 1, shown: valid in itself, so the cases that begin with it fail for their runs.
  const std::string cursor = "\x01\x01\x01";
  // A run is its row, first column and count, then two bytes for each cell. run(2, 79, 3) would
  // reach column 81, and run(2, 1, 4) is 11 bytes, of which the case below keeps 8.
  auto run = [](int row, int col, int count) {
    std::string out{static_cast<char>(row), static_cast<char>(col), static_cast<char>(count)};
    return out + std::string(2 * count, 'x');
  };
  // The good run ahead of the bad one catches a decoder that applies runs as it reads them; the
  // whole payload has to be checked before the first cell is put.
  const struct {
    const char* what;
    std::string payload;
  } cases[] = {
      {"no cursor", ""},
      {"cursor row 0", std::string("\x00\x01\x01", 3)},
      {"cursor row 26", "\x1a\x01\x01"},
      {"cursor column 81", "\x01\x51\x01"},
      {"cursor shown 2", "\x01\x01\x02"},
      {"a good run, then one on row 26", cursor + run(1, 1, 3) + run(26, 1, 1)},
      {"a good run, then one past column 80", cursor + run(1, 1, 3) + run(2, 79, 3)},
      {"a run of no cells", cursor + run(1, 1, 3) + run(2, 1, 0)},
      {"a run cut short", cursor + run(1, 1, 3) + run(2, 1, 4).substr(0, 8)},
      {"a run header cut short", cursor + run(1, 1, 3) + "\x02\x01"},
  };
  for (const auto& c : cases) {
    ScreenModel model;
    // Away from the 1, 1 that most of the payloads carry, so a cursor moved by a refused update
    // shows.
    model.MoveTo(5, 5);
    const ScreenModel before = model;
    EXPECT_FALSE(ApplyChanges(c.payload, model)) << c.what;
    ExpectSame(model, before);
  }
  ScreenModel model;
  // A whole screen must have its exact length: one byte less or one more is refused.
  EXPECT_FALSE(ApplyScreen(EncodeScreen(model).substr(1), model));
  EXPECT_FALSE(ApplyScreen(EncodeScreen(model) + "x", model));
}

}  // namespace
}  // namespace door::nodeconsole
