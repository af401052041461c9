// The telnet protocol taken out of the caller's bytes, and answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/telnet_filter.h"

namespace door {
namespace {

// Feeds TelnetFilter raw byte strings and checks both results of a call: the bytes kept in the
// buffer and the replies added to a second string. The table runs each case twice, whole and one
// byte per call, so whatever the filter must remember has to survive between calls. Further tests
// set two filters answering each other, check that Reset drops the agreed options, and cover
// TelnetEscape, which prepares text for the other direction.
std::string Iac(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr int NOP = 241, AYT = 246, BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

// The byte fields are std::string because they may hold NUL, where a C string would end.
struct FilterCase {
  const char* name;
  std::string in;
  std::string data;
  std::string replies;
};

// Literals holding NUL need an explicit length, and "\xff" "b" is split because b would otherwise
// be read as a further hex digit.
const std::vector<FilterCase> kCases = {
    {"PlainText", "hello", "hello", ""},
    {"EscapedIacIsOne255", "a" + Iac({IAC, IAC}) + "b", "a\xff" "b", ""},
    {"CrNulIsOneCr", std::string("a\r\0b", 4), "a\rb", ""},
    {"CrLfIsOneCr", "a\r\nb", "a\rb", ""},
    {"CrCrLf", "\r\r\n", "\r\r", ""},
    {"LoneLfStays", "\n", "\n", ""},
    {"CrThenText", "\rx", "\rx", ""},
    {"DoEchoAgreedOnce", Iac({IAC, DO, ECHO, IAC, DO, ECHO}) + "k", "k", Iac({IAC, WILL, ECHO})},
    {"DoBinaryAndSga", Iac({IAC, DO, BINARY, IAC, DO, SGA}),
     "", Iac({IAC, WILL, BINARY, IAC, WILL, SGA})},
    {"DoOtherRefused", Iac({IAC, DO, NAWS}), "", Iac({IAC, WONT, NAWS})},
    {"DontAnsweredWhenItChangesThings", Iac({IAC, DONT, ECHO, IAC, DONT, ECHO}),
     "", Iac({IAC, WONT, ECHO})},
    {"WillBinaryAgreed", Iac({IAC, WILL, BINARY, IAC, WILL, BINARY}), "", Iac({IAC, DO, BINARY})},
    {"WillEchoRefused", Iac({IAC, WILL, ECHO}), "", Iac({IAC, DONT, ECHO})},
    {"WillNawsRefusedAndItsSizeSwallowed",
     Iac({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE}) + "x", "x",
     Iac({IAC, DONT, NAWS})},
    {"WontAnsweredOnce", Iac({IAC, WONT, SGA, IAC, WONT, SGA}), "", Iac({IAC, DONT, SGA})},
    {"SubnegotiationWithEscapedIac",
     "a" + Iac({IAC, SB, TTYPE, 0, 'x', IAC, IAC, 'y', IAC, SE}) + "b", "ab", ""},
    {"OtherCommandsTakenOut", "a" + Iac({IAC, NOP, IAC, AYT}) + "b", "ab", ""},
    // The option byte of a negotiation is never a key: 81 is Q, which would
    // end the call at the title screen.
    {"OptionByteIsNotAKey", Iac({IAC, WILL, 'Q', IAC, DO, 'Q'}), "",
     Iac({IAC, DONT, 'Q', IAC, WONT, 'Q'})},
    {"UnclosedSubnegotiationEndsAtTheNextCommand",
     Iac({IAC, SB, TTYPE, 'x', IAC, DO, ECHO}) + "z", "z", Iac({IAC, WILL, ECHO})},
    // A command between CR and NUL is out of band: the pair is still one CR.
    {"NegotiationBetweenCrAndNul", "\r" + Iac({IAC, DO, NAWS}) + std::string(1, '\0') + "x",
     "\rx", Iac({IAC, WONT, NAWS})},
    {"EscapedIacAfterCrIsData", "\r" + Iac({IAC, IAC}) + std::string(1, '\0'),
     std::string("\r\xff\0", 3), ""},
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, WholeAndSplitAtEveryByte) {
  const FilterCase& c = GetParam();
  {
    // The inner block has its own filter, so no agreed option or half-read command reaches the
    // second pass.
    TelnetFilter filter;
    std::string bytes = c.in;
    std::string replies;
    // Filter works in place: the kept bytes move to the front and their count comes back, so
    // anything behind that count is ignored.
    const size_t kept =
        filter.Filter(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), replies);
    EXPECT_EQ(bytes.substr(0, kept), c.data);
    EXPECT_EQ(replies, c.replies);
  }
  TelnetFilter filter;
  std::string data, replies;
  for (char ch : c.in) {
    uint8_t b = static_cast<uint8_t>(ch);
    // A one-byte call gives 1 for data and 0 for a swallowed byte. In "\rx" both calls must give
    // 1, so a CR has to be passed on at once and cannot be held back until the next byte is known.
    if (filter.Filter(&b, 1, replies) == 1) data += static_cast<char>(b);
  }
  EXPECT_EQ(data, c.data);
  EXPECT_EQ(replies, c.replies);
}

INSTANTIATE_TEST_SUITE_P(Telnet, FilterTable, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Two sides that follow the rule settle: each answer to the other's answer
// dies out within a few rounds, whatever the first requests were.
TEST(TelnetFilter, TwoSidesFollowingTheRuleNeverLoop) {
  TelnetFilter a, b;
  std::string toA = Iac({IAC, DO, ECHO, IAC, WILL, NAWS, IAC, DO, TTYPE, IAC, WONT, BINARY,
                         IAC, DONT, SGA, IAC, WILL, SGA});
  int rounds = 0;
  // The cap of 10 turns an endless exchange into a failed check. For example, DO ECHO makes a
  // answer WILL ECHO, which b refuses with DONT ECHO, and that goes back to a in the next round.
  while (!toA.empty() && rounds < 10) {
    std::string toB, back;
    a.Filter(reinterpret_cast<uint8_t*>(toA.data()), toA.size(), toB);
    b.Filter(reinterpret_cast<uint8_t*>(toB.data()), toB.size(), back);
    toA = back;
    ++rounds;
  }
  EXPECT_TRUE(toA.empty()) << "still negotiating after " << rounds << " rounds";
}

TEST(TelnetFilter, ResetForgetsWhatWasAgreed) {
  TelnetFilter filter;
  std::string in = Iac({IAC, DO, ECHO}), replies;
  filter.Filter(reinterpret_cast<uint8_t*>(in.data()), in.size(), replies);
  // Without the reset the second DO ECHO would draw no reply, as in the case DoEchoAgreedOnce.
  filter.Reset();
  in = Iac({IAC, DO, ECHO});
  // Replies are added to the string, so the first answer has to go before the second is compared.
  replies.clear();
  filter.Filter(reinterpret_cast<uint8_t*>(in.data()), in.size(), replies);
  EXPECT_EQ(replies, Iac({IAC, WILL, ECHO}));
}

TEST(TelnetEscape, DoublesEvery255) {
  std::string out;
  // Both 255 bytes are doubled, giving four in a row, while the letters around them stay single.
  TelnetEscape(std::string("a\xff\xff" "b"), out);
  EXPECT_EQ(out, "a\xff\xff\xff\xff" "b");
  out.clear();
  TelnetEscape("plain", out);
  EXPECT_EQ(out, "plain");
}

}  // namespace
}  // namespace door
