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

#include "case_names.h"
#include "console/keys.h"
#include "support/test_keys.h"

namespace door {
namespace {

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Feeds bytes one at a time (as they may arrive from a terminal).
std::vector<std::string> Decode(std::string_view bytes, bool flush = false) {
  KeyDecoder d;
  std::deque<std::string> out;
  for (char c : bytes) d.Feed(static_cast<uint8_t>(c), out);
  if (flush) d.Flush(out);
  return {out.begin(), out.end()};
}

struct SeqCase {
  std::string seq;
  std::string key;
};

void PrintTo(const SeqCase& c, std::ostream* os) { *os << "ESC" << c.seq.substr(1); }

class SequenceTable : public ::testing::TestWithParam<SeqCase> {};

TEST_P(SequenceTable, DecodesToPcKey) {
  const SeqCase& c = GetParam();
  EXPECT_EQ(PcKeyForSequence(c.seq), c.key);
  EXPECT_EQ(Decode(c.seq), std::vector<std::string>{c.key});
  // Followed by an ordinary key, nothing is lost or left over.
  EXPECT_EQ(Decode(c.seq + "x"), (std::vector<std::string>{c.key, "x"}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SequenceTable,
    ::testing::Values(
        // Cursor keys, normal and application mode.
        SeqCase{"\x1b[A", Ext(0x48)}, SeqCase{"\x1b[B", Ext(0x50)},
        SeqCase{"\x1b[C", Ext(0x4D)}, SeqCase{"\x1b[D", Ext(0x4B)},
        SeqCase{"\x1bOA", Ext(0x48)}, SeqCase{"\x1bOB", Ext(0x50)},
        SeqCase{"\x1bOC", Ext(0x4D)}, SeqCase{"\x1bOD", Ext(0x4B)},
        // Home and End in their terminal dialects.
        SeqCase{"\x1b[H", Ext(0x47)}, SeqCase{"\x1b[1~", Ext(0x47)},
        SeqCase{"\x1b[7~", Ext(0x47)}, SeqCase{"\x1bOH", Ext(0x47)},
        SeqCase{"\x1b[F", Ext(0x4F)}, SeqCase{"\x1b[4~", Ext(0x4F)},
        SeqCase{"\x1b[8~", Ext(0x4F)}, SeqCase{"\x1bOF", Ext(0x4F)},
        SeqCase{"\x1b[5~", Ext(0x49)}, SeqCase{"\x1b[6~", Ext(0x51)},
        SeqCase{"\x1b[2~", Ext(0x52)}, SeqCase{"\x1b[3~", Ext(0x53)},
        // Function keys.
        SeqCase{"\x1bOP", Ext(0x3B)}, SeqCase{"\x1bOQ", Ext(0x3C)},
        SeqCase{"\x1bOR", Ext(0x3D)}, SeqCase{"\x1bOS", Ext(0x3E)},
        SeqCase{"\x1b[11~", Ext(0x3B)}, SeqCase{"\x1b[12~", Ext(0x3C)},
        SeqCase{"\x1b[13~", Ext(0x3D)}, SeqCase{"\x1b[14~", Ext(0x3E)},
        SeqCase{"\x1b[[A", Ext(0x3B)}, SeqCase{"\x1b[[B", Ext(0x3C)},
        SeqCase{"\x1b[[C", Ext(0x3D)}, SeqCase{"\x1b[[D", Ext(0x3E)},
        SeqCase{"\x1b[[E", Ext(0x3F)}, SeqCase{"\x1b[15~", Ext(0x3F)},
        SeqCase{"\x1b[17~", Ext(0x40)}, SeqCase{"\x1b[18~", Ext(0x41)},
        SeqCase{"\x1b[19~", Ext(0x42)}, SeqCase{"\x1b[20~", Ext(0x43)},
        SeqCase{"\x1b[21~", Ext(0x44)},
        // Alt plus a letter, either case.
        SeqCase{"\x1bx", Ext(0x2D)}, SeqCase{"\x1bX", Ext(0x2D)},
        SeqCase{"\x1bn", Ext(0x31)}, SeqCase{"\x1bq", Ext(0x10)},
        SeqCase{"\x1b" "a", Ext(0x1E)}, SeqCase{"\x1bz", Ext(0x2C)},
        SeqCase{"\x1bm", Ext(0x32)}, SeqCase{"\x1bl", Ext(0x26)},
        SeqCase{"\x1bp", Ext(0x19)}, SeqCase{"\x1b" "c", Ext(0x2E)}),
    [](const auto& p) { return test::CaseName(p.index, "ESC" + p.param.seq.substr(1)); });

TEST(KeyDecoder, EveryAltLetterHasItsScanCode) {
  const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      EXPECT_EQ(PcKeyForSequence(std::string("\x1b") + rows[r][i]), Ext(first[r] + static_cast<int>(i)))
          << rows[r][i];
    }
  }
}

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

INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeCases,
    ::testing::Values(
        BytesCase{"OrdinaryBytes", "aZ 1\x03", false, {"a", "Z", " ", "1", "\x03"}},
        BytesCase{"DelIsBackspace", "\x7f", false, {"\b"}},
        BytesCase{"BackspaceStays", "\b", false, {"\b"}},
        BytesCase{"CrAndLfAreEnter", "\r\n", false, {"\r", "\r"}},
        BytesCase{"HighBytesAsThemselves", "\xe9", false, {"\xe9"}},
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

TEST(KeyDecoder, FlushWithNothingPendingGivesNothing) {
  KeyDecoder d;
  std::deque<std::string> out;
  d.Flush(out);
  EXPECT_TRUE(out.empty());
}

TEST(PcKeyForSequence, NotInTable) {
  for (std::string_view seq : {"", "A", "\x1b", "\x1b[", "\x1b[9~", "[A", "\x1b[a", "\x1b" "1"}) {
    EXPECT_EQ(PcKeyForSequence(seq), "") << seq;
  }
}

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
    fcntl(fds_[0], F_SETFL, fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
    keys_ = std::make_unique<TerminalKeys>(fds_[0]);
  }
  void TearDown() override {
    keys_.reset();
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int fds_[2] = {-1, -1};
  std::unique_ptr<TerminalKeys> keys_;
};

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
