// Outside input the door cannot trust: a caller's line noise, damaged drop
// files, page files of arbitrary bytes, terminal key garbage. Each must end
// in a defined answer (a value, a trapped failure or the end of the call),
// never in a crash, a hang or a corrupted screen. Seeds are fixed, so a
// failure repeats; the sanitizer build runs these too.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>

#include "console/ansi_interpreter.h"
#include "console/keys.h"
#include "console/screen.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "support/input_fixture.h"
#include "jmblin/file_display.h"
#include "jmblin/input.h"
#include "support/failure.h"

namespace door::test {
namespace {

// Bytes biased towards the ones that matter to parsers: ESC, '[', digits,
// ';', CR, LF, the code characters of the colour markup, and high bytes.
std::string Noise(std::mt19937& rng, size_t length) {
  static const std::string kInteresting = "\x1b[;0123456789HfJKmMABCDsu\r\n\b\t\x0e~`@^|{}*%";
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<int> any(0, 255);
  std::uniform_int_distribution<size_t> which(0, kInteresting.size() - 1);
  std::string s;
  s.reserve(length);
  for (size_t i = 0; i < length; ++i)
    s += pick(rng) == 0 ? static_cast<char>(any(rng)) : kInteresting[which(rng)];
  return s;
}

TEST(HostileBytes, InterpreterKeepsTheCursorOnTheScreenAndTheWindowAsSet) {
  std::mt19937 rng(1994);
  for (int round = 0; round < 200; ++round) {
    ScreenModel screen;
    screen.SetWindow(1, 23);
    AnsiInterpreter in(screen);
    in.Feed(Noise(rng, 2000));
    ASSERT_GE(screen.row(), 1);
    ASSERT_LE(screen.row(), ScreenModel::kRows);
    ASSERT_GE(screen.col(), 1);
    ASSERT_LE(screen.col(), ScreenModel::kCols);
    EXPECT_EQ(screen.windowTop(), 1);
    EXPECT_EQ(screen.windowBottom(), 23);
  }
}

TEST(HostileBytes, KeyDecoderGivesOnlyWellFormedKeys) {
  std::mt19937 rng(7);
  KeyDecoder decoder;
  std::deque<std::string> keys;
  for (char ch : Noise(rng, 20000)) decoder.Feed(static_cast<uint8_t>(ch), keys);
  decoder.Flush(keys);
  for (const std::string& key : keys) {
    ASSERT_TRUE(key.size() == 1 || (key.size() == 2 && key[0] == '\0'))
        << "key of " << key.size() << " bytes";
  }
}

class HostileCallTest : public CallFixture {};

TEST_F(HostileCallTest, DamagedDropFilesAreReadOrRefusedNeverCrash) {
  std::mt19937 rng(52);
  for (int round = 0; round < 100; ++round) {
    ResetDoorState();
    WriteFile("DOOR.SYS", Noise(rng, 1 + static_cast<size_t>(round) * 40));
    ds.dropFilePath = "DOOR.SYS";
    try {
      ReadDropFileAs(DropFileType::DoorSys);
    } catch (const DoorFailure& failure) {
      // A number too large for its field is the one failure a damaged
      // DOOR.SYS may raise.
      EXPECT_EQ(failure.errorNumber, 6);
    }
    EXPECT_EQ(ds.dropFileType, DropFileType::DoorSys);
  }
}

TEST_F(HostileCallTest, LineNoiseFromTheCallerEndsEveryInput) {
  std::mt19937 rng(300);
  for (int round = 0; round < 50; ++round) {
    TestLink& link = Caller(Noise(rng, 500) + "\r");
    GetInput({.maxLen = 0, .timeout = 60, .echoFg = 10, .autoReturn = true, .promptFg = 11, .echo = true});
    EXPECT_GE(ds.cursorRow, 1);
    EXPECT_LE(ds.cursorRow, 23);
    EXPECT_GE(ds.cursorCol, 1);
    EXPECT_LE(ds.cursorCol, 80);
    for (char ch : ds.lastInput) {
      const auto byte = static_cast<uint8_t>(ch);
      EXPECT_TRUE(byte >= 32 && byte <= 127) << "byte " << int{byte} << " in the answer";
    }
    link.incoming.clear();
  }
}

TEST_F(HostileCallTest, PageFilesOfArbitraryBytesAreShownWhole) {
  std::mt19937 rng(256);
  Caller();
  for (int round = 0; round < 20; ++round) {
    const std::string page = Noise(rng, 100 + static_cast<size_t>(round) * 97);
    WriteFile("1.dat", page);
    UseTestLink().sent.clear();
    std::string name = "1.dat";
    ShowRawFile(name, 0, 0);
    EXPECT_EQ(UseTestLink().sent, page);
    UseTestLink().incoming = std::string(200, 'E');  // E at the first more-prompt
    std::string text = "1.dat";
    ShowFile(text, 0, 3);  // line by line, no pause at the end
    EXPECT_EQ(LocalScreen().windowBottom(), 23);
  }
}

}  // namespace
}  // namespace door::test
