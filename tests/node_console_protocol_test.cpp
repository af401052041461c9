// The node console protocol: frames cut from a stream however it arrives,
// damaged streams refused for good, and each message's payload decoded only
// when it is a valid one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodeconsole/protocol.h"

namespace door::nodeconsole {
namespace {

// Takes ints so that values such as 0xFF can be listed without a cast. Zero bytes are kept, since
// the string is built byte by byte and not from a C literal.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Drains the reader until Next() has nothing to give. That is so when only part of a frame is left
// and also when the stream is damaged, so an empty result alone does not tell the two apart.
std::vector<Message> Read(FrameReader& reader) {
  std::vector<Message> messages;
  while (auto message = reader.Next()) messages.push_back(*message);
  return messages;
}

TEST(NodeConsoleFrames, MessagesComeOutWholeWhereverTheStreamIsCut) {
  const std::string stream = Frame(MessageType::Key, EncodeKey(0x4800)) +
                             Frame(MessageType::Beep, "") +
                             Frame(MessageType::ShellOutput, std::string(300, 'x'));
  // Cuts at 0 and at stream.size() are included, so one of the two pieces is empty and Feed must
  // accept it.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    FrameReader reader;
    std::vector<Message> messages;
    ASSERT_TRUE(reader.Feed(std::string_view(stream).substr(0, cut)));
    // Taken before the second piece is fed, so frames already whole come out early. With a cut at
    // 8, the 6-byte Key frame comes out here and two bytes of the Beep header wait for the rest.
    for (Message& m : Read(reader)) messages.push_back(m);
    ASSERT_TRUE(reader.Feed(std::string_view(stream).substr(cut)));
    for (Message& m : Read(reader)) messages.push_back(m);
    ASSERT_EQ(messages.size(), 3u) << "cut at " << cut;
    EXPECT_EQ(messages[0].type, MessageType::Key);
    EXPECT_EQ(DecodeKey(messages[0].payload), 0x4800);
    EXPECT_EQ(messages[1].type, MessageType::Beep);
    EXPECT_EQ(messages[2].payload, std::string(300, 'x'));
    EXPECT_EQ(reader.buffered(), 0u);
  }
}

TEST(NodeConsoleFrames, ADamagedHeaderEndsTheStreamForGood) {
  const struct {
    const char* what;
    // Four bytes: the type, a reserved byte that must be 0, and the payload length with its low
    // byte first, so 0x01, 0x20 is 0x2001 = 8193.
    std::string header;
  } cases[] = {
      {"type 0", Bytes({0, 0, 0, 0})},
      {"a type nobody sends", Bytes({99, 0, 0, 0})},
      {"the reserved byte set", Bytes({2, 1, 2, 0})},
      {"a payload one byte too long", Bytes({23, 0, 0x01, 0x20})},  // 8193
      {"the longest length there is", Bytes({23, 0, 0xFF, 0xFF})},
  };
  for (const auto& c : cases) {
    FrameReader alone;
    // The header alone is enough to refuse the stream; no payload byte has to arrive first.
    EXPECT_FALSE(alone.Feed(c.header)) << c.what;
    EXPECT_TRUE(alone.damaged()) << c.what;
    EXPECT_EQ(alone.buffered(), 0u) << c.what;

    // A good frame before it still comes out; nothing after it does.
    FrameReader reader;
    // Feed still succeeds, because a good frame stands ahead of the damaged header. The damage is
    // asked about only after that frame has been taken.
    EXPECT_TRUE(reader.Feed(Frame(MessageType::Beep, "") + c.header)) << c.what;
    EXPECT_EQ(reader.Next()->type, MessageType::Beep) << c.what;
    EXPECT_TRUE(reader.damaged()) << c.what;
    EXPECT_FALSE(reader.Next().has_value()) << c.what;
    // Even a valid frame is refused now, and none of it is kept: once a header is wrong, nothing
    // marks where the next frame starts.
    EXPECT_FALSE(reader.Feed(Frame(MessageType::Beep, ""))) << c.what;
    EXPECT_EQ(reader.buffered(), 0u) << c.what;
  }
}

TEST(NodeConsoleFrames, TheLongestPayloadIsTaken) {
  FrameReader reader;
  const std::string payload(kMaxPayload, 'p');
  ASSERT_TRUE(reader.Feed(Frame(MessageType::ShellOutput, payload)));
  const auto message = reader.Next();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->payload, payload);
}

TEST(NodeConsoleMessages, HelloDecodesOnlyWhenValid) {
  Hello hello;
  hello.mode = Mode::View;
  hello.rows = 50;
  hello.cols = 132;
  hello.term = "xterm-256color";
  const auto back = DecodeHello(EncodeHello(hello));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->mode, Mode::View);
  EXPECT_EQ(back->rows, 50);
  EXPECT_EQ(back->cols, 132);
  EXPECT_EQ(back->term, "xterm-256color");

  // The cases below patch this payload by offset: magic at 0 to 3, version at 4 and 5, mode at 6,
  // rows at 7, columns at 9, then the length of TERM at 11 and its text. Numbers go low byte
  // first, so 0xE9, 0x03 is 1001. A change of layout must move these offsets too.
  const std::string good = EncodeHello(hello);
  const struct {
    const char* what;
    std::string payload;
  } bad[] = {
      {"empty", ""},
      {"another magic", "NCOX" + good.substr(4)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte left over", good + "x"},
      {"mode 3", good.substr(0, 6) + Bytes({3}) + good.substr(7)},
      {"0 rows", good.substr(0, 7) + Bytes({0, 0}) + good.substr(9)},
      {"1001 columns", good.substr(0, 9) + Bytes({0xE9, 0x03}) + good.substr(11)},
      {"an escape in TERM", good.substr(0, 11) + Bytes({2, 0x1B, '['})},
  };
  for (const auto& c : bad) EXPECT_FALSE(DecodeHello(c.payload).has_value()) << c.what;
}

TEST(NodeConsoleMessages, AHelloOfAnotherVersionGivesItsVersion) {
  Hello hello;
  // Six bytes hold just the magic and this version, so the text put after them would fail as a
  // mode, a size and a name if it were decoded.
  hello.version = 7;
  // Whatever follows a version we do not speak is not looked at.
  const auto back = DecodeHello(EncodeHello(hello).substr(0, 6) + "anything");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->version, 7);
}

TEST(NodeConsoleMessages, TermNamesThatCouldCarrySequencesAreNotSent) {
  Hello hello;
  hello.term = "xterm\x1b]0;owned\a";
  // DecodeHello refuses a name with an escape in it, so a decoded Hello with an empty name shows
  // that EncodeHello dropped the whole name rather than sending part of it.
  EXPECT_EQ(DecodeHello(EncodeHello(hello))->term, "");
}

TEST(NodeConsoleMessages, InfoCarriesTheCallAndCutsTheName) {
  NodeInfo info;
  // Values at the edges of the fields: the largest 16-bit node, a negative number of minutes, and
  // idle seconds above 2147483647, which a signed 32-bit field could not hold.
  info.node = 65535;
  info.minutesLeft = -5;
  info.secondsIdle = 4000000000u;
  info.caller = std::string(100, 'N');
  const auto back = DecodeInfo(EncodeInfo(info));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->node, 65535);
  EXPECT_EQ(back->minutesLeft, -5);
  EXPECT_EQ(back->secondsIdle, 4000000000u);
  EXPECT_EQ(back->caller, std::string(kMaxName, 'N'));
  EXPECT_FALSE(DecodeInfo(EncodeInfo(info) + "x").has_value());
  EXPECT_FALSE(DecodeInfo(EncodeInfo(info).substr(0, 9)).has_value());
}

TEST(NodeConsoleMessages, KeysTravelAsPcKeyCodes) {
  const struct {
    // One byte for a plain key, or a zero byte and a scan code for an extended one. The code holds
    // a plain key in its low byte and a scan code in its high byte, so 0, 0x48 becomes 0x4800.
    std::string key;
    uint16_t code;
  } cases[] = {
      {"a", 0x0061},
      {"\r", 0x000D},
      {"\x1b", 0x001B},
      {std::string{'\0', '\x48'}, 0x4800},  // Up
      {std::string{'\0', '\x44'}, 0x4400},  // F10
      {std::string{'\0', '\x2D'}, 0x2D00},  // Alt-X
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOfKey(c.key), c.code);
    EXPECT_EQ(KeyOfCode(c.code), c.key);
    EXPECT_EQ(DecodeKey(EncodeKey(c.code)), c.code);
  }
  // Code 0 stands for no key, so it is refused even at the right length; the next two payloads are
  // one byte short and one byte over.
  EXPECT_FALSE(DecodeKey(EncodeKey(0)).has_value());
  EXPECT_FALSE(DecodeKey(Bytes({0x61})).has_value());
  EXPECT_FALSE(DecodeKey(Bytes({0x61, 0, 0})).has_value());
}

TEST(NodeConsoleMessages, SizesRolesAndTextsDecodeOnlyWhenValid) {
  EXPECT_EQ(DecodeResize(EncodeResize({24, 80}))->rows, 24);
  EXPECT_FALSE(DecodeResize(EncodeResize({0, 80})).has_value());
  EXPECT_FALSE(DecodeResize(EncodeResize({24, 1001})).has_value());
  EXPECT_EQ(DecodeRole(EncodeRole(Role::Typing)), Role::Typing);
  EXPECT_FALSE(DecodeRole(Bytes({0})).has_value());
  EXPECT_FALSE(DecodeRole(Bytes({3})).has_value());
  EXPECT_EQ(DecodeText(EncodeText("the caller hung up")), "the caller hung up");
  // The encoder cuts a long text to kMaxReason, while the decoder refuses one that is over the
  // limit, as the 255-byte text below shows.
  EXPECT_EQ(DecodeText(EncodeText(std::string(300, 'r')))->size(), kMaxReason);
  // The first byte is the text's length: it promises five bytes and one follows.
  EXPECT_FALSE(DecodeText(Bytes({5, 'a'})).has_value());
  EXPECT_FALSE(DecodeText(Bytes({255}) + std::string(255, 'r')).has_value());
}

}  // namespace
}  // namespace door::nodeconsole
