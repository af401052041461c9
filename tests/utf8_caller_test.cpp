// A caller whose terminal expects UTF-8, over a real pty opened as COM1: the
// door's CP437 goes out as UTF-8, the caller's keys come back as CP437, and
// the local screen model never sees anything but CP437. Without UTF-8 the
// bytes on the wire are exactly the door's.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "base/door_state.h"
#include "console/ansi_interpreter.h"
#include "console/console.h"
#include "console/cp437_utf8.h"
#include "console/keys.h"
#include "console/scan_codes.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "support/input_fixture.h"
#include "jmblin/input.h"
#include "serial/serial.h"

namespace door::test {
namespace {

class Utf8CallerTest : public CallFixture {
 protected:
  void SetUp() override {
    CallFixture::SetUp();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    setenv("COM1", ptsname(master_), 1);
    ds.localMode = 0;
    ds.ansiDetected = -1;
    ds.colorMode = -1;
    ds.screenDisplay = -1;
    ds.cursorRow = 1;
    ds.cursorCol = 1;
  }
  void TearDown() override {
    SerialReset();
    unsetenv("COM1");
    close(master_);
    CallFixture::TearDown();
  }

  void OpenCom1(bool utf8) {
    SerialSetUtf8(utf8);
    int16_t irq = 4;
    SerialOpen(1, irq, 0, 0, 0, 3, 0);
    ASSERT_TRUE(SerialIsOpen());
  }

  void CallerTypes(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The door's side of the pty has them once it polls readable.
    pollfd p{SerialInputFd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
  }

  std::string CallerReceives(int ms = 300) {
    std::string got;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      ms = 50;
    }
    return got;
  }

  int master_ = -1;
};

TEST_F(Utf8CallerTest, AnAccentedLetterReachesGetInputAsItsCp437Code) {
  ds.allowHighAscii = 1;  // a door that takes characters above 127
  OpenCom1(true);
  CallerTypes("\u00e9");
  GetInput({.maxLen = 1, .timeout = 10, .autoReturn = true});
  EXPECT_EQ(ds.lastInput, "\x82");

  // A character without a CP437 form is dropped; the next key counts.
  CallerTypes("\u20ac\U0001F600q");
  GetInput({.maxLen = 1, .timeout = 10, .autoReturn = true});
  EXPECT_EQ(ds.lastInput, "q");
}

TEST_F(Utf8CallerTest, ALineTypedInUtf8IsEchoedInUtf8AndKeptInCp437) {
  ds.allowHighAscii = 1;
  OpenCom1(true);
  CallerReceives(50);
  CallerTypes("\u00e7a\u00e0\r");
  GetInput({.maxLen = 10, .timeout = 10, .echo = true});
  EXPECT_EQ(ds.lastInput, "\x87" "a\x85");
  const std::string wire = CallerReceives();
  // Each character is echoed at its place.
  EXPECT_NE(wire.find("m\u00e7\x1b"), std::string::npos) << ::testing::PrintToString(wire);
  EXPECT_NE(wire.find("m\u00e0\x1b"), std::string::npos) << ::testing::PrintToString(wire);
  EXPECT_EQ(wire.find('\x87'), std::string::npos);
  EXPECT_EQ(wire.find('\x85'), std::string::npos);
}

TEST_F(Utf8CallerTest, TheCallerSeesUnicodeAndTheLocalScreenKeepsCp437) {
  OpenCom1(true);
  ClearScreen(0);
  ColorPrint("\xcd\xcd\xdb\xb1", {.fg = 14, .row = 7, .col = 27});
  const std::string wire = CallerReceives();
  EXPECT_NE(wire.find("\x1b[2J\x1b[H"), std::string::npos) << "a clear screen homes the cursor";
  EXPECT_NE(wire.find("\x1b[7;27f"), std::string::npos);
  EXPECT_NE(wire.find("\u2550\u2550\u2588\u2592"), std::string::npos) << wire;
  EXPECT_EQ(wire.find('\xcd'), std::string::npos);
  EXPECT_EQ(LocalScreen().At(7, 27).ch, 0xCD);
  EXPECT_EQ(LocalScreen().At(7, 29).ch, 0xDB);
}

TEST_F(Utf8CallerTest, WithoutUtf8EveryByteGoesOutAsItIs) {
  OpenCom1(false);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  SerialSend(all);
  SerialSend("\x1b[2J");
  EXPECT_EQ(CallerReceives(), all + "\x1b[2J");
  CallerTypes("\xc3\xa9");
  EXPECT_EQ(SerialRead(), 0xC3);
  EXPECT_EQ(SerialRead(), 0xA9);
}

// A multi-byte key split across reads is still one key, and a half key is
// not input yet (the wait goes on).
TEST_F(Utf8CallerTest, AKeySplitAcrossReadsIsOneKey) {
  OpenCom1(true);
  CallerTypes("\xe2\x95");
  EXPECT_EQ(SerialWaiting(), 0);
  CallerTypes("\x90");
  EXPECT_EQ(SerialWaiting(), 1);
  EXPECT_EQ(SerialRead(), 0xCD);
  EXPECT_EQ(SerialWaiting(), 0);
}

// A sysop chat with a UTF-8 caller: "caf\u00e9 \u00bd" typed by the caller and
// then by the sysop at a UTF-8 console arrives whole, the same on the
// caller's screen as on the sysop's, although no prompt of the door takes
// characters above 127.
TEST_F(Utf8CallerTest, AChatTakesTheLettersBothSidesTypeInUtf8) {
  OpenCom1(true);
  ASSERT_EQ(ds.allowHighAscii, 0);
  const std::string typed = "caf\u00e9 \u00bd";
  std::string wire;
  Script({{1, [] { TestKeys().Push(std::string{'\0', static_cast<char>(scan::kF10)}); }},
      {2, [&] { CallerTypes(typed + "\r"); }},
      {3, [&] {
         std::deque<std::string> keys;
         KeyDecoder decoder;
         for (char ch : typed + "\r") decoder.Feed(static_cast<uint8_t>(ch), keys);
         for (const std::string& key : keys) TestKeys().Push(key);
       }},
      {4, [&] {
         wire = CallerReceives();
         EXPECT_EQ(ScreenText(3, 1, 7), "caf\x82 \xab ");
         EXPECT_EQ(ScreenText(4, 1, 7), "caf\x82 \xab ");
         TestKeys().Push("\x1b");
       }},
      {6, [&] { CallerTypes("\r"); }},
      {7, [&] { CallerTypes("ok\r"); }}});
  GetInput({.maxLen = 10, .echo = true});
  EXPECT_EQ(ds.lastInput, "ok");

  // The caller's terminal: the wire back in CP437, drawn as the console is.
  Utf8ToCp437 decoder;
  std::string cp437;
  for (char ch : wire)
    if (auto b = decoder.Feed(static_cast<uint8_t>(ch))) cp437 += static_cast<char>(*b);
  ScreenModel caller;
  AnsiInterpreter terminal(caller);
  terminal.Feed(cp437);
  for (int row : {3, 4})
    for (int col = 1; col <= 7; ++col)
      EXPECT_EQ(caller.At(row, col).ch, static_cast<uint8_t>(("caf\x82 \xab ")[col - 1]))
          << row << "," << col;
  EXPECT_EQ(wire.find('\x82'), std::string::npos);
}

}  // namespace
}  // namespace door::test
