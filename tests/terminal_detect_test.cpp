// DetectTerminal: the cursor-position probe and the optional RIP probe.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "support/input_fixture.h"
#include "jmblin/terminal_detect.h"
#include "serial/serial.h"

namespace door::test {
namespace {

// Runs DetectTerminal against a test link and a manual clock, so no real time passes. The clock's
// onWait hook plays the terminal: it puts an answer into link.incoming while a probe waits, and
// the verdict is then read from ds and the bytes sent from link.sent. The cases cover answers to
// the first or second probe, silence, a local run, the RIP query and a flood of input.
const std::string kProbe = "\x1b[6n";

struct ProbeCase {
  const char* name;
  std::vector<std::string> answers;  // what the terminal sends after probe 1, 2
  // Here and in ansiAfter, -1 means detected and 0 not detected.
  int16_t ansiBefore;
  int16_t ansiAfter;
  int probesSent;
};

// GoogleTest finds this by argument type and prints the case's name in its messages.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class AnsiProbe : public CallFixture, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(AnsiProbe, DetectsAnAnswerWithABracket) {
  const ProbeCase& c = GetParam();
  TestLink& link = Caller();
  ds.ansiDetected = c.ansiBefore;
  int waits = 0;
  // Each probe waits once (its delay); the answer arrives during that wait.
  clock().onWait = [&](ManualClock&) {
    // A missing entry means silence; the bound matters because SilentTerminal has no answers at
    // all.
    if (waits < static_cast<int>(c.answers.size())) link.incoming += c.answers[waits];
    ++waits;
  };
  DetectTerminal();
  EXPECT_EQ(ds.ansiDetected, c.ansiAfter);
  EXPECT_EQ(Occurrences(link.sent, kProbe), c.probesSent);
  EXPECT_EQ(link.sent.size(), kProbe.size() * c.probesSent) << "nothing but the probes is sent";
  // Each probe waits 2000 ms, so two unanswered probes take 4000.
  EXPECT_EQ(clock().ElapsedMs(), 2000 * c.probesSent);
  if (c.ansiAfter == -1 && c.ansiBefore == 0) {
    EXPECT_TRUE(link.incoming.empty()) << "the rest of the answer is thrown away";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, AnsiProbe,
    ::testing::Values(
        ProbeCase{"AnswersFirstProbe", {"\x1b[12;40R"}, 0, -1, 1},
        ProbeCase{"AnswersSecondProbe", {"", "\x1b[1;1R"}, 0, -1, 2},
        ProbeCase{"AnswerWithoutBracketIsNotAnsi", {"12;40R", "12;40R"}, 0, 0, 2},
        ProbeCase{"SilentTerminal", {}, 0, 0, 2},
        ProbeCase{"DropFileAnsiKeptWhenSilent", {}, -1, -1, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// A local run counts as ANSI without asking, and even a requested RIP probe is skipped.
TEST_F(CallFixture, LocalRunSendsNoProbe) {
  TestLink& link = Caller();
  ds.localMode = 1;
  ds.ripProbe = 1;
  DetectTerminal();
  EXPECT_EQ(ds.ansiDetected, -1);
  EXPECT_EQ(link.sent, "");
  EXPECT_EQ(clock().ElapsedMs(), 0);
}

TEST_F(CallFixture, RipProbeRunsOnlyWhenAsked) {
  struct Case {
    int16_t ripProbe;
    std::string reply;
    int16_t ripDetected;
  };
  for (const Case& c : {Case{0, "RIPSCRIP015400", 0}, Case{1, "ripscrip015400", 1},
                        Case{1, "xyz", 0}}) {
    SCOPED_TRACE(c.reply + " probe " + std::to_string(c.ripProbe));
    TestLink& link = Caller();
    // The three passes share one fixture, so what the previous one sent and found is cleared
    // first.
    link.sent.clear();
    ds.ripProbe = c.ripProbe;
    ds.ripDetected = 0;
    ds.ripReply.clear();
    int waits = 0;
    clock().onWait = [&](ManualClock&) {
      // The RIP probe's delay comes first, then the ANSI probe's.
      if (waits == 0) link.incoming += c.ripProbe ? c.reply : std::string("\x1b[1;1R");
      if (waits == 1) link.incoming += "\x1b[1;1R";
      ++waits;
    };
    DetectTerminal();
    EXPECT_EQ(ds.ripDetected, c.ripDetected);
    EXPECT_EQ(ds.ansiDetected, -1);
    // The RIP query must be the first thing sent, and must be absent when it was not asked for.
    EXPECT_EQ(link.sent.starts_with("\x1b[!"), c.ripProbe != 0);
    if (c.ripProbe) {
      EXPECT_EQ(ds.ripReply, c.reply);
    }
  }
}

TEST_F(CallFixture, CallerFloodingTheProbeCannotHoldIt) {
  TestLink& link = Caller();
  ds.ansiDetected = 0;
  // With the RIP probe on, the flood reaches both readers, and the stored reply must still stay
  // within 1000 bytes.
  ds.ripProbe = 1;
  // More bytes arrive than any answer holds, and none is a bracket.
  clock().onWait = [&](ManualClock&) { link.incoming += std::string(100000, 'x'); };
  DetectTerminal();
  EXPECT_EQ(ds.ansiDetected, 0);
  EXPECT_LE(ds.ripReply.size(), 1000u);
}

}  // namespace
}  // namespace door::test
