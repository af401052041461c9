// The UTF-8 caller's translation: CP437 out, UTF-8 keys back in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/cp437_utf8.h"

namespace door {
namespace {

// Runs byte strings through the CP437-to-UTF-8 encoder and the UTF-8-to-CP437 decoder and compares
// the results with two tables, then checks round trips and the mapping tables. Encoded and Decoded
// build a fresh converter per call, so state from one case can't reach the next. The encode rows
// go through twice: in one piece, and through a single encoder that gets one byte per call.
std::string Encoded(std::string_view bytes) {
  Cp437ToUtf8 encoder;
  std::string out;
  encoder.Encode(bytes, out);
  return out;
}

std::string Decoded(std::string_view bytes) {
  Utf8ToCp437 decoder;
  std::string out;
  // A byte that finishes no character yields nothing, so two input bytes such as c3 a9 add the
  // single byte 82. The cast keeps bytes from 0x80 up positive where char is signed.
  for (char c : bytes)
    if (auto b = decoder.Feed(static_cast<uint8_t>(c))) out += static_cast<char>(*b);
  return out;
}

struct EncodeCase {
  const char* name;
  std::string in;
  std::string out;
};

// A hex escape swallows the hex digits behind it, so "\x1b" "7" must stay two literals; joined,
// they would be one escape that is out of range.
const std::vector<EncodeCase> kEncodeCases = {
    {"AsciiAsItIs", "Hello, caller!", "Hello, caller!"},
    {"ControlsStayControls", "a\r\n\b\a\t\x0c\x00z", "a\r\n\b\a\t\x0c\x00z"},
    {"DoubleLine", "\xcd\xcd", "\u2550\u2550"},
    {"BlocksAndShades", "\xdb\xdc\xdf\xb0\xb1\xb2", "\u2588\u2584\u2580\u2591\u2592\u2593"},
    {"AccentedLetter", "caf\x82", "caf\u00e9"},
    {"NoBreakSpace", "\xff", "\u00a0"},
    {"ColourSequenceUntouched", "\x1b[1;37;40mX\x1b[0m", "\x1b[1;37;40mX\x1b[0m"},
    {"ClearScreenHomesTheCursor", "\x1b[1;37;40m\x1b[2J\xdb",
     "\x1b[1;37;40m\x1b[2J\x1b[H\u2588"},
    {"OtherErasesAreLeftAlone", "\x1b[J\x1b[0J\x1b[1J\x1b[22J\x1b[2K",
     "\x1b[J\x1b[0J\x1b[1J\x1b[22J\x1b[2K"},
    {"PositionThenClear", "\x1b[5;27f\x1b[2J", "\x1b[5;27f\x1b[2J\x1b[H"},
    // The door's own clear sends the home already: it goes out once.
    {"ClearAndHomeHomeOnce", "\x1b[1;37;40m\x1b[2J\x1b[H\xdb", "\x1b[1;37;40m\x1b[2J\x1b[H\u2588"},
    {"ClearThenPositionKeepsBoth", "\x1b[2J\x1b[5;5H", "\x1b[2J\x1b[H\x1b[5;5H"},
    {"ClearThenEscapeAndOneByte", "\x1b[2J\x1b" "7\x1b[", "\x1b[2J\x1b[H\x1b" "7\x1b["},
    {"HomeAfterTextIsKept", "\x1b[2Jx\x1b[H", "\x1b[2J\x1b[Hx\x1b[H"},
    {"MusicStringUntouched", "\x1b[MFT120 L8 C\x0e", "\x1b[MFT120 L8 C\x0e"},
    {"EscapeAndOneByte", "\x1b" "7\xcd", "\x1b" "7\u2550"},
    {"HighByteBreaksOffASequence", "\x1b[2\xcdJ", "\x1b[2\u2550J"},
    {"LongParametersAreNoClear", "\x1b[0002J", "\x1b[0002J"},
};

class EncodeTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTable, TranslatesWholeAndSplitAtEveryByte) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(Encoded(c.in), c.out);
  // One byte per write: the sequences and their state survive every split.
  Cp437ToUtf8 encoder;
  std::string out;
  // There is no closing call, so the last byte must bring out the rest: PositionThenClear ends on
  // its J and still expects the home sequence.
  for (char ch : c.in) encoder.Encode(std::string_view(&ch, 1), out);
  EXPECT_EQ(out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Cp437, EncodeTable, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Cp437Utf8, EveryUpperCharacterComesBackAsItWent) {
  // The counter is an int because a uint8_t could never pass 0xFF to end the loop.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string wire = Encoded(one);
    EXPECT_GE(wire.size(), 2u) << b;
    EXPECT_EQ(Decoded(wire), one) << b;
  }
  for (int b = 0x20; b < 0x7F; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Decoded(Encoded(one)), one) << b;
  }
}

TEST(Cp437Utf8, TheViewAndTheWireShareOneTable) {
  // The loop stops before 0xFF, so the two functions may differ there; the NoBreakSpace row fixes
  // what goes out for that byte.
  for (int b = 0x80; b < 0xFF; ++b)
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(b)), Cp437TextToUnicode(static_cast<uint8_t>(b)))
        << b;
}

struct DecodeCase {
  const char* name;
  std::string in;
  std::string out;
};

// Rejected input leaves no replacement character. A byte that breaks off a sequence still counts
// itself: in e2 c3 a9 the e2 is dropped, c3 starts anew and a9 completes the letter, giving 82.
const std::vector<DecodeCase> kDecodeCases = {
    {"Ascii", "Qq \r", "Qq \r"},
    {"AccentedLetters", "\u00e9\u00fc\u00c7", "\x82\x81\x80"},
    {"DrawingCharacter", "\u2550", "\xcd"},
    {"NoCp437Form", "a\u20ac\U0001F600b", "ab"},
    {"ControlGlyphsAreNotKeys", "\u263a\u25d8\u2665", ""},
    {"OverlongTwoByte", "\xc0\x80" "a\xc1\xbf", "a"},
    {"OverlongThreeByte", "\xe0\x80\x80" "a", "a"},
    {"Surrogate", "\xed\xa0\x80" "a", "a"},
    {"BeyondUnicode", "\xf4\x90\x80\x80" "a\xf5\x80", "a"},
    {"StrayContinuation", "\x80\xbf" "a", "a"},
    {"BrokenOffByAscii", "\xc3" "A\xe2\x95" "B", "AB"},
    {"BrokenOffByANewLead", "\xe2\xc3\xa9", "\x82"},
};

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesTheCp437Bytes) { EXPECT_EQ(Decoded(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Utf8, DecodeTable, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace door
