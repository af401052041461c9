// Terminal bytes to PC keys: the sequence table, the lone-ESC time-out and
// the terminal key source.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/case_names.h"
#include "console/keys.h"
#include "support/test_keys.h"

namespace door {
namespace {

// Byte strings are run through KeyDecoder and the keys that come out are compared, first for each
// known sequence, then for broken, ambiguous and UTF-8 input. A key is one byte, or a NUL and a
// scan code, which Ext builds: Ext(0x48) is Up. The decoder holds bytes that could still become
// something longer, and Flush plays the part of the time-out that settles them. The last tests put
// TerminalKeys on a pipe, where Poll reads, decodes and applies that time-out itself in real time.
std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Feeds bytes one at a time (as they may arrive from a terminal).
std::vector<std::string> Decode(std::string_view bytes, bool flush = false) {
  // A new decoder for each call keeps pending bytes of one case out of the next. Without flush,
  // bytes still held give no key, which is how the tests tell "waiting" from "decoded".
  KeyDecoder d;
  std::deque<std::string> out;
  for (char c : bytes) d.Feed(static_cast<uint8_t>(c), out);
  if (flush) d.Flush(out);
  return {out.begin(), out.end()};
}

// One row per row of the decoder's table, named after a terminal that sends
// the sequence and the key it stands for.
struct SeqCase {
  const char* name;
  std::string seq;
  std::string key;
};

void PrintTo(const SeqCase& c, std::ostream* os) { *os << c.name; }

class SequenceTable : public ::testing::TestWithParam<SeqCase> {};

// No flush is used, so the key must come out at the last byte of the sequence and not wait for the
// time-out.
TEST_P(SequenceTable, DecodesToPcKey) {
  const SeqCase& c = GetParam();
  EXPECT_EQ(PcKeyForSequence(c.seq), c.key);
  EXPECT_EQ(Decode(c.seq), std::vector<std::string>{c.key});
  // Followed by an ordinary key, nothing is lost or left over.
  EXPECT_EQ(Decode(c.seq + "x"), (std::vector<std::string>{c.key, "x"}));
}

// Terminals differ in what they send, so several sequences lead to one key. F1 to F10 run from
// 0x3B to 0x44, but F11 and F12 continue at 0x85. "\x1b" "a" is split because a is a hex digit and
// would be read into the escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, SequenceTable,
    ::testing::Values(
        SeqCase{"AnyUp", "\x1b[A", Ext(0x48)}, SeqCase{"AnyDown", "\x1b[B", Ext(0x50)},
        SeqCase{"AnyRight", "\x1b[C", Ext(0x4D)}, SeqCase{"AnyLeft", "\x1b[D", Ext(0x4B)},
        SeqCase{"XtermAppUp", "\x1bOA", Ext(0x48)}, SeqCase{"XtermAppDown", "\x1bOB", Ext(0x50)},
        SeqCase{"XtermAppRight", "\x1bOC", Ext(0x4D)},
        SeqCase{"XtermAppLeft", "\x1bOD", Ext(0x4B)},
        SeqCase{"XtermHome", "\x1b[H", Ext(0x47)}, SeqCase{"LinuxHome", "\x1b[1~", Ext(0x47)},
        SeqCase{"RxvtHome", "\x1b[7~", Ext(0x47)}, SeqCase{"XtermAppHome", "\x1bOH", Ext(0x47)},
        SeqCase{"XtermEnd", "\x1b[F", Ext(0x4F)}, SeqCase{"LinuxEnd", "\x1b[4~", Ext(0x4F)},
        SeqCase{"RxvtEnd", "\x1b[8~", Ext(0x4F)}, SeqCase{"XtermAppEnd", "\x1bOF", Ext(0x4F)},
        SeqCase{"Vt220PgUp", "\x1b[5~", Ext(0x49)}, SeqCase{"Vt220PgDn", "\x1b[6~", Ext(0x51)},
        SeqCase{"Vt220Ins", "\x1b[2~", Ext(0x52)}, SeqCase{"Vt220Del", "\x1b[3~", Ext(0x53)},
        SeqCase{"XtermF1", "\x1bOP", Ext(0x3B)}, SeqCase{"XtermF2", "\x1bOQ", Ext(0x3C)},
        SeqCase{"XtermF3", "\x1bOR", Ext(0x3D)}, SeqCase{"XtermF4", "\x1bOS", Ext(0x3E)},
        SeqCase{"RxvtF1", "\x1b[11~", Ext(0x3B)}, SeqCase{"RxvtF2", "\x1b[12~", Ext(0x3C)},
        SeqCase{"RxvtF3", "\x1b[13~", Ext(0x3D)}, SeqCase{"RxvtF4", "\x1b[14~", Ext(0x3E)},
        SeqCase{"LinuxF1", "\x1b[[A", Ext(0x3B)}, SeqCase{"LinuxF2", "\x1b[[B", Ext(0x3C)},
        SeqCase{"LinuxF3", "\x1b[[C", Ext(0x3D)}, SeqCase{"LinuxF4", "\x1b[[D", Ext(0x3E)},
        SeqCase{"LinuxF5", "\x1b[[E", Ext(0x3F)}, SeqCase{"XtermF5", "\x1b[15~", Ext(0x3F)},
        SeqCase{"Vt220F6", "\x1b[17~", Ext(0x40)}, SeqCase{"Vt220F7", "\x1b[18~", Ext(0x41)},
        SeqCase{"Vt220F8", "\x1b[19~", Ext(0x42)}, SeqCase{"Vt220F9", "\x1b[20~", Ext(0x43)},
        SeqCase{"Vt220F10", "\x1b[21~", Ext(0x44)}, SeqCase{"Vt220F11", "\x1b[23~", Ext(0x85)},
        SeqCase{"Vt220F12", "\x1b[24~", Ext(0x86)},
        // Alt plus a letter, ESC-prefixed, either case.
        SeqCase{"EscAltx", "\x1bx", Ext(0x2D)}, SeqCase{"EscAltX", "\x1bX", Ext(0x2D)},
        SeqCase{"EscAltn", "\x1bn", Ext(0x31)}, SeqCase{"EscAltN", "\x1bN", Ext(0x31)},
        SeqCase{"EscAltq", "\x1bq", Ext(0x10)}, SeqCase{"EscAlta", "\x1b" "a", Ext(0x1E)},
        SeqCase{"EscAltz", "\x1bz", Ext(0x2C)}, SeqCase{"EscAltm", "\x1bm", Ext(0x32)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(KeyDecoder, EveryAltLetterHasItsScanCodeInBothForms) {
  // Scan codes count up along a keyboard row, so a row's first code and the position give the
  // rest: N is sixth in its row, 0x2C + 5 = 0x31.
  const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const char upper = rows[r][i];
      const char lower = static_cast<char>(upper - 'A' + 'a');
      const std::string alt = Ext(first[r] + static_cast<int>(i));
      EXPECT_EQ(PcKeyForSequence(std::string("\x1b") + upper), alt) << upper;
      // The 8-bit meta form of both cases, decided at the latest by the time-out.
      for (char letter : {upper, lower}) {
        const std::string meta(1, static_cast<char>(letter | 0x80));
        // The flush is needed for letters whose high-bit form could also open a UTF-8 character,
        // such as 'n' as 0xEE; for the others it changes nothing.
        EXPECT_EQ(Decode(meta, true), std::vector<std::string>{alt}) << letter;
      }
    }
  }
}

// When flush is false, keys holds what must come out from the bytes alone, and an empty list means
// that the decoder is still waiting or has dropped them.
struct BytesCase {
  const char* name;
  std::string bytes;
  bool flush;
  std::vector<std::string> keys;
};

void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class DecodeCases : public ::testing::TestWithParam<BytesCase> {};

TEST_P(DecodeCases, Keys) {
  const BytesCase& c = GetParam();
  EXPECT_EQ(Decode(c.bytes, c.flush), c.keys);
}

// A high byte is settled by what follows. 0xC1 cannot start valid UTF-8 and is Alt+A at once; 0xCE
// can, so it waits, and the "x" after it makes it Alt+N. Once a continuation byte has come, that
// way back is closed: 0xE2 0x96 "x" gives just "x", not Alt+B. Unknown but complete sequences are
// swallowed to their last byte so that their tail is not typed as text, whereas a byte that breaks
// a sequence is kept as a key or starts a new one.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeCases,
    ::testing::Values(
        BytesCase{"OrdinaryBytes", "aZ 1\x03", false, {"a", "Z", " ", "1", "\x03"}},
        BytesCase{"DelIsBackspace", "\x7f", false, {"\b"}},
        BytesCase{"BackspaceStays", "\b", false, {"\b"}},
        BytesCase{"CrAndLfAreEnter", "\r\n", false, {"\r", "\r"}},
        // High bytes that are neither a meta letter nor UTF-8: PC characters.
        BytesCase{"HighBytesAsThemselves", "\x82\xb0\xfe", false, {"\x82", "\xb0", "\xfe"}},
        BytesCase{"LeadByteOfNoCharacterIsItself", "\xdb ", false, {"\xdb", " "}},
        // 8-bit meta: Alt plus the letter without the high bit.
        BytesCase{"MetaLowerX", "\xf8", false, {Ext(0x2D)}},
        BytesCase{"MetaUpperA", "\xc1", false, {Ext(0x1E)}},
        BytesCase{"MetaThatCouldStartUtf8WaitsForTheTimeOut", "\xee", false, {}},
        BytesCase{"MetaLowerNAtTimeOut", "\xee", true, {Ext(0x31)}},
        BytesCase{"MetaUpperXAtTimeOut", "\xd8", true, {Ext(0x2D)}},
        BytesCase{"MetaThenPlainKey", "\xcex", false, {Ext(0x31), "x"}},
        BytesCase{"MetaThenEnter", "\xd8\r", false, {Ext(0x2D), "\r"}},
        BytesCase{"MetaThenSequence", "\xee\x1b[A", false, {Ext(0x31), Ext(0x48)}},
        // UTF-8 characters become the PC characters that show them.
        BytesCase{"Utf8TwoBytes", "\xc3\xa9", false, {"\x82"}},
        BytesCase{"Utf8ThreeBytes", "\xe2\x96\x91", false, {"\xb0"}},
        BytesCase{"Utf8NoBreakSpace", "\xc2\xa0", false, {"\xff"}},
        BytesCase{"Utf8GreekPi", "\xcf\x80", false, {"\xe3"}},
        BytesCase{"Utf8NotInTheCodePageDropped", "\xe2\x82\xacx", false, {"x"}},
        BytesCase{"Utf8FourBytesDropped", "\xf0\x9f\x98\x80x", false, {"x"}},
        BytesCase{"Utf8OverlongDropped", "\xe0\x81\x81x", false, {"x"}},
        BytesCase{"Utf8SurrogateDropped", "\xed\xa0\x80x", false, {"x"}},
        BytesCase{"Utf8CutShortDropped", "\xe2\x96x", false, {"x"}},
        BytesCase{"Utf8CutShortAtTimeOut", "\xe2\x96", true, {}},
        BytesCase{"LoneContinuationByteIsItself", "\xa9", false, {"\xa9"}},
        BytesCase{"LoneEscWaits", "\x1b", false, {}},
        BytesCase{"LoneEscAfterTimeOut", "\x1b", true, {"\x1b"}},
        BytesCase{"EscEscIsEscThenWaiting", "\x1b\x1b", false, {"\x1b"}},
        BytesCase{"EscEscThenSequence", "\x1b\x1b[A", false, {"\x1b", Ext(0x48)}},
        BytesCase{"EscThenDigitIsTwoKeys", "\x1b" "1", false, {"\x1b", "1"}},
        BytesCase{"EscThenEnterIsTwoKeys", "\x1b\r", false, {"\x1b", "\r"}},
        BytesCase{"EscOAloneIsAltO", "\x1bO", true, {Ext(0x18)}},
        BytesCase{"EscBracketAloneDropped", "\x1b[", true, {}},
        BytesCase{"PartialSequenceDroppedAtTimeOut", "\x1b[1", true, {}},
        BytesCase{"UnknownTildeSwallowed", "\x1b[99~x", false, {"x"}},
        BytesCase{"ModifiedCursorSwallowed", "\x1b[1;5Ax", false, {"x"}},
        BytesCase{"UnknownSs3Swallowed", "\x1bOZx", false, {"x"}},
        BytesCase{"UnknownConsoleKeySwallowed", "\x1b[[Zx", false, {"x"}},
        BytesCase{"OverlongSequenceSwallowedWhole",
                  "\x1b[" + std::string(200, '1') + "~x", false, {"x"}},
        BytesCase{"BrokenSequenceDroppedByteKept", "\x1b[1\x03", false, {"\x03"}},
        BytesCase{"BrokenSequenceThenEsc", "\x1b[2\x1b[B", false, {Ext(0x50)}},
        BytesCase{"KeysBackToBack", "\x1b[A\x1bOP\x1b[21~q", false,
                  {Ext(0x48), Ext(0x3B), Ext(0x44), "q"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A sequence split across feeds (with the time-out not reached in between)
// decodes as one key.
TEST(KeyDecoder, SequenceSplitAcrossFeeds) {
  const std::string seq = "\x1b[21~";
  // The five bytes are cut at each of the four inner places, beginning with a lone ESC, which must
  // stay pending rather than come out as a key.
  for (size_t cut = 1; cut < seq.size(); ++cut) {
    KeyDecoder d;
    std::deque<std::string> out;
    for (size_t i = 0; i < cut; ++i) d.Feed(static_cast<uint8_t>(seq[i]), out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.pending());
    for (size_t i = cut; i < seq.size(); ++i) d.Feed(static_cast<uint8_t>(seq[i]), out);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.end()), std::vector<std::string>{Ext(0x44)});
    EXPECT_FALSE(d.pending());
  }
}

// A time-out that finds nothing held must not produce an ESC or an empty key.
TEST(KeyDecoder, FlushWithNothingPendingGivesNothing) {
  KeyDecoder d;
  std::deque<std::string> out;
  d.Flush(out);
  EXPECT_TRUE(out.empty());
}

TEST(PcKeyForSequence, NotInTable) {
  // The lookup takes whole sequences with their ESC; a prefix, a lone ESC or a sequence without
  // its ESC gives the empty string. Letter case counts after '[': "\x1b[A" is Up, "\x1b[a" is
  // nothing.
  for (std::string_view seq : {"", "A", "\x1b", "\x1b[", "\x1b[9~", "[A", "\x1b[a", "\x1b" "1"}) {
    EXPECT_EQ(PcKeyForSequence(seq), "") << seq;
  }
}

// Type makes one key of each character, while Push queues its string as a single key, so the size
// is 3 although 4 bytes went in. An exhausted script answers with the empty string.
TEST(ScriptedKeys, TypeAndPushInOrder) {
  ScriptedKeys keys;
  keys.Type("ab");
  keys.Push(Ext(0x44));
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys.Poll(), "a");
  EXPECT_EQ(keys.Poll(), "b");
  EXPECT_EQ(keys.Poll(), Ext(0x44));
  EXPECT_EQ(keys.Poll(), "");
  EXPECT_EQ(keys.Fd(), -1);
}

// The terminal key source on a pipe standing in for the terminal.
class TerminalKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    // Polling an empty pipe must return at once; a blocking read would hang the first Poll of
    // DecodesWhatArrived.
    fcntl(fds_[0], F_SETFL, fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
    keys_ = std::make_unique<TerminalKeys>(fds_[0]);
  }
  void TearDown() override {
    keys_.reset();
    // A test that closes the write end itself sets it to -1, which keeps it from being closed
    // twice here.
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The -1 values also cover a failed pipe call, after which TearDown has no write end to close.
  int fds_[2] = {-1, -1};
  std::unique_ptr<TerminalKeys> keys_;
};

// The first Poll reads all the bytes and hands out one key. From then on the descriptor no longer
// reports input, so TimeoutMs must be 0 while decoded keys remain, or a loop waiting on Fd would
// sleep on them. With nothing held it is -1, no limit.
TEST_F(TerminalKeysTest, DecodesWhatArrived) {
  EXPECT_EQ(keys_->Poll(), "");
  EXPECT_EQ(keys_->TimeoutMs(), -1);
  Send("\x1b[Ah\x7f");
  EXPECT_EQ(keys_->Poll(), Ext(0x48));
  EXPECT_EQ(keys_->TimeoutMs(), 0);  // more keys already decoded
  EXPECT_EQ(keys_->Poll(), "h");
  EXPECT_EQ(keys_->Poll(), "\b");
  EXPECT_EQ(keys_->Poll(), "");
  EXPECT_EQ(keys_->Fd(), fds_[0]);
}

// The first Poll holds the ESC back and TimeoutMs gives the time left to decide. The sleep is real
// and 10 ms longer than the limit, and the next Poll then delivers the key without new bytes.
TEST_F(TerminalKeysTest, LoneEscComesAfterTheTimeOut) {
  Send("\x1b");
  EXPECT_EQ(keys_->Poll(), "");
  const int wait = keys_->TimeoutMs();
  EXPECT_GE(wait, 0);
  EXPECT_LE(wait, TerminalKeys::kEscapeTimeMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(TerminalKeys::kEscapeTimeMs + 10));
  EXPECT_EQ(keys_->Poll(), "\x1b");
  EXPECT_EQ(keys_->TimeoutMs(), -1);
}

// 0xD8 is 'X' with the high bit set and also the start of a two-byte character, so it goes through
// the same wait as a lone ESC.
TEST_F(TerminalKeysTest, MetaLetterThatCouldStartUtf8ComesAfterTheTimeOut) {
  Send("\xd8");
  EXPECT_EQ(keys_->Poll(), "");
  EXPECT_GE(keys_->TimeoutMs(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(TerminalKeys::kEscapeTimeMs + 10));
  EXPECT_EQ(keys_->Poll(), Ext(0x2D));
  EXPECT_EQ(keys_->TimeoutMs(), -1);
}

// There is no sleep here: the end of the input settles the pending ESC at once, since nothing can
// follow it. After that Fd is -1, so a waiting loop stops watching a descriptor that would report
// its end again and again.
TEST_F(TerminalKeysTest, TerminalGoneClosesTheSource) {
  Send("\x1b");
  close(fds_[1]);
  fds_[1] = -1;
  EXPECT_EQ(keys_->Poll(), "\x1b");  // what was pending is not lost
  EXPECT_EQ(keys_->Fd(), -1);
  EXPECT_EQ(keys_->Poll(), "");
}

}  // namespace
}  // namespace door
