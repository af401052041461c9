// GetInput, FlushInput, KeyCode and the minimal sysop keys.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "console/ansi_interpreter.h"
#include "console/console.h"
#include "support/input_fixture.h"
#include "jmblin/input.h"
#include "jmblin/sysop_keys.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/dos_services.h"
#include "support/test_clock.h"

namespace door::test {
namespace {

// Scripted callers and local keyboards are put in front of GetInput, which takes its options from
// a struct and its modes from the shared ds, and leaves the answer in ds.lastInput. Caller hands
// over a link whose incoming text is what the caller types and whose sent text is what was written
// back; keys() supplies the local side. Time comes from a manual clock, whose onWait hook lets a
// test deliver bytes, drop the carrier or nest a second call while the input loop waits. Tests
// therefore set modes and hooks before GetInput starts and judge the answer, the sent bytes, the
// screen and the elapsed time after it returns. KeyCode, FlushInput and SysopKey are checked
// directly at the end.
const std::string kUpKey("\0H", 2);
// The length 2 is needed in all four keys: built from the bare literal, the string would stop at
// the leading NUL and be empty.
const std::string kDownKey("\0P", 2);
const std::string kLeftKey("\0K", 2);
const std::string kRightKey("\0M", 2);

// Options left out of the braces are value-initialised or take the struct's own default, so each
// helper names just what its kind of wait depends on.
class GetInputTest : public CallFixture {
 protected:
  // A line: unlimited length, no time-out, echo, ENTER ends it.
  static void ReadLine() { GetInput({.maxLen = 0, .echoFg = 10, .autoReturn = true, .promptFg = 11, .echo = true}); }
  // The slide-show's single-key wait.
  static void ReadOneKey() { GetInput({.maxLen = 1, .timeout = 180, .echoFg = 0, .autoReturn = true, .promptFg = 0, .promptRow = 1, .promptCol = 1}); }
};

// No ENTER is in the incoming bytes. Reaching maxLen with autoReturn set is what ends the input,
// and the line break still goes out.
TEST_F(GetInputTest, OneKeyWithAutoReturnEndsWithALineBreak) {
  TestLink& link = Caller("a");
  ReadOneKey();
  EXPECT_EQ(ds.lastInput, "a");
  EXPECT_TRUE(link.sent.ends_with("\r\n"));
}

// The first call takes just "a", so "b" stays on the link for the second. link.sent is not cleared
// in between; ends_with looks at its tail alone, so the second check sees the line break of the
// second call.
TEST_F(GetInputTest, SuppressedLineBreakIsOneShot) {
  TestLink& link = Caller("ab");
  ds.suppressInputNewline = 1;
  ReadOneKey();
  EXPECT_EQ(ds.lastInput, "a");
  EXPECT_FALSE(link.sent.ends_with("\r\n"));
  EXPECT_EQ(ds.suppressInputNewline, 0);

  ReadOneKey();
  EXPECT_EQ(ds.lastInput, "b");
  EXPECT_TRUE(link.sent.ends_with("\r\n"));
}

TEST_F(GetInputTest, EnterOnAnEmptyLineAnswersNothing) {
  Caller("\r");
  ReadLine();
  EXPECT_EQ(ds.lastInput, "");
}

// Two characters are in the line when time runs out, yet the answer is "-1" alone: a caller of
// GetInput cannot get the partial text back from a time-out.
TEST_F(GetInputTest, TimeOutDropsWhatWasTypedAndSendsNoLineBreak) {
  TestLink& link = Caller("ab");
  GetInput({.maxLen = 10, .timeout = 5, .echoFg = 0, .autoReturn = true, .promptFg = 0});
  EXPECT_EQ(ds.lastInput, "-1");
  EXPECT_FALSE(link.sent.ends_with("\r\n"));
  // Strictly more than 5 seconds.
  EXPECT_EQ(clock().ElapsedMs(), 6000);
}

// A time-out of -3 is taken as 3, and the wait ends at the first whole second beyond it, 4.
TEST_F(GetInputTest, NegativeTimeOutCountsAsItsSize) {
  LocalStay();
  GetInput({.maxLen = 10, .timeout = -3, .echoFg = 0, .autoReturn = true, .promptFg = 0});
  EXPECT_EQ(ds.lastInput, "-1");
  EXPECT_EQ(clock().ElapsedMs(), 4000);
}

// From 23:59:58 the expected end, 6 seconds on, is 00:00:04. A plain difference of seconds since
// midnight would be 4 - 86398, a negative number that never exceeds 5, and the wait would not end.
TEST_F(GetInputTest, TimeOutRunsOnAcrossMidnight) {
  LocalStay();
  clock().Set(23, 59, 58);
  // The start and login times are set after the clock, so that they agree with the new time of
  // day; 23 * 60 + 59 is minute 1439, the minute the clock shows.
  DoorStartedMinutesAgo(0);
  ds.loginMinute = 23 * 60 + 59;
  GetInput({.maxLen = 10, .timeout = 5, .echoFg = 0, .autoReturn = true, .promptFg = 0});
  EXPECT_EQ(ds.lastInput, "-1");
  EXPECT_EQ(clock().ElapsedMs(), 6000);
}

// The two flags are copied into ds before the line is read. The name becomes part of the test's
// name, so it must be unique in the table and made of letters and digits.
struct TypedCase {
  const char* name;
  std::string incoming;
  int16_t useFossil;
  int16_t allowHighAscii;
  std::string answer;
};

// Without a PrintTo, GoogleTest would show a failing parameter as a dump of its bytes.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedCharacters : public GetInputTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedCharacters, GiveTheAnswer) {
  const TypedCase& c = GetParam();
  Caller(c.incoming);
  ds.useFossil = c.useFossil;
  ds.allowHighAscii = c.allowHighAscii;
  ReadLine();
  EXPECT_EQ(ds.lastInput, c.answer);
}

// Erase keys work on the line as built so far: "abcd", DEL, backspace, DEL, "x" shrinks to "a" and
// then gives "ax". The first row passes its length, 10, because a NUL stands in the middle of the
// text. The literal "\x7f\x7f" "ab" is split because a and b are hex digits and would be read as
// part of the escape. The last row is the counterpart of CursorWords: with cursorKeyMode 0 the
// same letters are plain text.
INSTANTIATE_TEST_SUITE_P(
    Caller, TypedCharacters,
    ::testing::Values(
        TypedCase{"ControlCharactersIgnored", std::string("a\x01\x02\x1b\x1f\x7b\x0c\x00z\r", 10),
                  0, 0, "a{z"},
        TypedCase{"HighCharactersIgnored", "a\x80\xe9\xffz\r", 0, 0, "az"},
        TypedCase{"HighCharactersAllowed", "a\xe9z\r", 0, 1, "a\xe9z"},
        TypedCase{"BackspaceEditsTheLine", "abc\b\bx\r", 0, 0, "ax"},
        TypedCase{"DeleteEditsTheLineLikeBackspace", "Waitt\x7f a sec\r", 0, 0, "Wait a sec"},
        TypedCase{"DeleteAndBackspaceMixed", "abcd\x7f\b\x7fx\r", 0, 0, "ax"},
        TypedCase{"BackspaceOnAnEmptyLineDoesNothing", "\b\bab\r", 0, 0, "ab"},
        TypedCase{"DeleteOnAnEmptyLineDoesNothing", "\x7f\x7f" "ab\r", 0, 0, "ab"},
        TypedCase{"StarDroppedInFossilMode", "*a*b*\r", 1, 0, "ab"},
        TypedCase{"StarKeptWithoutFossil", "*a\r", 0, 0, "*a"},
        TypedCase{"CursorLettersAreLettersInMode0", "HPKM\r", 0, 0, "HPKM"}),
    [](const auto& p) { return std::string(p.param.name); });

// autoReturn is not set, so the full line does not end the input: "d" is refused with one bell and
// ENTER then ends it with "abc".
TEST_F(GetInputTest, FullLineRingsTheBellAndKeepsTheLine) {
  TestLink& link = Caller("abcd\r");
  GetInput({.maxLen = 3, .echoFg = 10, .promptFg = 11, .echo = true});
  EXPECT_EQ(ds.lastInput, "abc");
  EXPECT_EQ(Occurrences(link.sent, "\x07"), 1);
  EXPECT_EQ(link.sent.find('d'), std::string::npos) << "the refused character is not echoed";
}

// '@' belongs to the colour markup, so echo has to bypass the markup for the caller to see it. The
// last check makes sure the raw mode used for that does not stay on for later output.
TEST_F(GetInputTest, EchoIsRawSoColourCodesAreTypedLiterally) {
  TestLink& link = Caller("@x@\r");
  ReadLine();
  EXPECT_EQ(ds.lastInput, "@x@");
  EXPECT_NE(link.sent.find('@'), std::string::npos);
  EXPECT_EQ(ds.rawOutput, 0);
}

// The steady clock's second s seconds after the test began.
int32_t At(int s) { return static_cast<int32_t>(ManualClock::kSteadyStartMs / 1000 + s); }

// Both maps are keyed by whole seconds since the test began, while lastActivity is in the steady
// clock's seconds, hence At() in the table.
struct ActivityCase {
  const char* name;
  std::map<int, std::string> remote;  // caller bytes by second
  std::map<int, std::string> local;   // local keys by second
  int32_t lastActivity;
};

void PrintTo(const ActivityCase& c, std::ostream* os) { *os << c.name; }

class Activity : public GetInputTest, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(Activity, StampsOnlyKeysThatCount) {
  const ActivityCase& c = GetParam();
  TestLink* link = &Caller();
  // The hook runs after the clock has moved, once for each wait, and the loop waits from whole
  // second to whole second. That is why an exact lookup finds every entry once; two waits in one
  // second would deliver the same bytes twice.
  clock().onWait = [&c, link](ManualClock& mc) {
    const int s = static_cast<int>(mc.ElapsedMs() / 1000);
    if (auto it = c.remote.find(s); it != c.remote.end()) link->incoming += it->second;
    if (auto it = c.local.find(s); it != c.local.end()) TestKeys().Push(it->second);
  };
  ReadLine();
  EXPECT_EQ(ds.lastActivity, c.lastActivity);
}

// In these rows a caller's erase, control and ignored high characters leave the stamp at the
// start, and so does ENTER: CallerPrintable stays at second 2 although more bytes come at 4 and 6.
// Local keys stamp even when they type nothing, such as the extended key at second 4.
INSTANTIATE_TEST_SUITE_P(
    Keys, Activity,
    ::testing::Values(
        ActivityCase{"CallerBackspaceAndControl", {{2, "\b"}, {4, "\x01"}, {6, "\r"}}, {}, At(0)},
        ActivityCase{"CallerDelete", {{2, "\x7f"}, {6, "\r"}}, {}, At(0)},
        ActivityCase{"CallerPrintable", {{2, "a"}, {4, "\x02"}, {6, "\r"}}, {}, At(2)},
        ActivityCase{"CallerHighCharacterIgnored", {{2, "\xe9"}, {6, "\r"}}, {}, At(0)},
        ActivityCase{"LocalControlKey", {{6, "\r"}}, {{3, "\x01"}}, At(3)},
        ActivityCase{"LocalBackspace", {{6, "\r"}}, {{3, "\b"}}, At(3)},
        ActivityCase{"LocalExtendedKey", {{6, "\r"}}, {{4, std::string("\0;", 2)}}, At(4)}),
    [](const auto& p) { return std::string(p.param.name); });

// "b" comes when the one-character line is already full. It is not in the answer but moves the
// stamp from second 1 to second 3; the ENTER at second 5 does not move it.
TEST_F(GetInputTest, RefusedCharacterIsActivity) {
  Caller();
  CallerBytesAt({{1, "a"}, {3, "b"}, {5, "\r"}});
  GetInput({.maxLen = 1, .echoFg = 10, .promptFg = 11, .echo = true});
  EXPECT_EQ(ds.lastInput, "a");
  EXPECT_EQ(ds.lastActivity, At(3));
}

// Either side's erase key, 8 or DEL, takes the echoed character back on
// both screens (a local DEL comes from a node console watcher that sends the
// terminal's byte as it is).
TEST_F(GetInputTest, EraseKeysTakeBackTheEchoedCharacterOnBothScreens) {
  // Exactly one of remote and local is filled in each case, and the script below picks the side by
  // testing remote for empty.
  struct EraseCase {
    const char* name;
    std::string remote;
    std::string local;
  };
  const EraseCase cases[] = {{"caller's backspace", "\b", ""},
                             {"caller's DEL", "\x7f", ""},
                             {"local backspace", "", "\b"},
                             {"local DEL", "", "\x7f"}};
  for (const EraseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown comes first because the framework has already run SetUp once. Each pass thus starts
    // with a fresh call and leaves one set-up fixture for the framework's own TearDown.
    TearDown();
    SetUp();
    TestLink& link = Caller();
    ds.cursorRow = 5;
    ds.cursorCol = 1;
    // "ab", the erase key and "c" come in separate seconds, so "b" is already echoed when it is
    // taken back, and "c" must land in its cell.
    Script({{1, CallerTypes("ab")},
        {2, c.remote.empty() ? SysopPresses(c.local) : CallerTypes(c.remote)},
        {3, CallerTypes("c\r")}});
    GetInput({.maxLen = 10, .echoFg = 10, .promptFg = 11, .echo = true});
    EXPECT_EQ(ds.lastInput, "ac");
    EXPECT_EQ(ScreenText(5, 1, 3), "ac ");
    // One erase is back, blank, back. The DEL byte itself must not reach the caller, whose
    // terminal need not treat it as an erase.
    EXPECT_EQ(Occurrences(link.sent, "\b \b"), 1);
    EXPECT_EQ(link.sent.find('\x7f'), std::string::npos);
    // The sent bytes are replayed into a second screen model, which shows what the caller sees
    // rather than what the local screen shows.
    ScreenModel caller;
    AnsiInterpreter terminal(caller);
    terminal.Feed(link.sent);
    EXPECT_EQ(caller.At(5, 2).ch, 'c');
    EXPECT_EQ(caller.At(5, 3).ch, ' ');
  }
}

TEST_F(GetInputTest, LocalKeysAreTypedToo) {
  Caller();
  keys().Type("hi\r");
  ReadLine();
  EXPECT_EQ(ds.lastInput, "hi");
}

// F1 and "x" are both waiting when the loop first looks. A key that means nothing must not use up
// the turn in which the caller's character was taken.
TEST_F(GetInputTest, AnExtendedLocalKeyDoesNotDisplaceTheCallersCharacter) {
  Caller("x\r");
  keys().Push(std::string("\0;", 2));  // F1, no sysop meaning here
  ReadLine();
  EXPECT_EQ(ds.lastInput, "x");
}

// 75 letters, a blank, then a word that runs into column 80.
const std::string kLongWord(75, 'a');

// The letters fill columns 1 to 75 and the blank column 76, so "bcdefg" would start in column 77
// and not fit. The whole word moves to row 6 and row 5 ends in five blanks, but the answer keeps
// the single blank typed and gains no line break.
TEST_F(GetInputTest, WordRunningIntoColumn80MovesToTheNextLine) {
  TestLink& link = Caller(kLongWord + " bcdefg\r");
  ds.cursorRow = 5;
  ReadLine();
  EXPECT_EQ(ds.lastInput, kLongWord + " bcdefg");
  EXPECT_EQ(ScreenText(5), kLongWord + std::string(5, ' '));
  EXPECT_EQ(ScreenText(6, 1, 7), "bcdefg ");
  // The moved word is blanked on the first line for the caller as well.
  EXPECT_NE(link.sent.find("   \x1b[0m"), std::string::npos);
}

// After three erases the cursor is back on row 5 in column 77, so "xy" lands in columns 77 and 78
// there and nothing of "bcd" is left on row 6. Each erased character sends one "\b \b", even
// across the wrap.
TEST_F(GetInputTest, BackspaceWalksBackIntoTheWrappedLine) {
  TestLink& link = Caller(kLongWord + " bcd\b\b\bxy\r");
  ds.cursorRow = 5;
  ReadLine();
  EXPECT_EQ(ds.lastInput, kLongWord + " xy");
  EXPECT_EQ(ScreenText(5), kLongWord + " xy  ");
  EXPECT_EQ(ScreenText(6, 1, 4), "    ");
  EXPECT_EQ(Occurrences(link.sent, "\b \b"), 3);
}

// 75 letters and the blank take 76 columns, so the next free one is 77. The position kept in ds
// and that of the local screen are checked separately because they must not drift apart.
TEST_F(GetInputTest, EmptiedContinuationLinePutsTheCursorAtTheEndOfTheLineAbove) {
  Caller(kLongWord + " bcd\b\b\b\r");
  ds.cursorRow = 5;
  ds.suppressInputNewline = 1;  // keep the cursor where the editing left it
  ReadLine();
  EXPECT_EQ(ds.lastInput, kLongWord + " ");
  EXPECT_EQ(ds.cursorRow, 5);
  EXPECT_EQ(ds.cursorCol, 77);
  EXPECT_EQ(LocalScreen().row(), 5);
  EXPECT_EQ(LocalScreen().col(), 77);
}

// A cursor key after a line that has wrapped answers the word alone; the
// wrapped text before it must not be joined in front of it. The caller's
// keys fill a 32-character line, starting far enough right that it wraps,
// with one refused key, then a cursor key.
TEST_F(GetInputTest, CursorWordAfterAWrappedLineIsTheWholeAnswer) {
  const std::string typed = "U00000000000000000>owowoy z\bowwo is ";
  struct EndKey {
    const char* name;
    std::string remote;
    std::string local;
  };
  const EndKey ends[] = {{"caller's H", "H", ""}, {"local Up", "", kUpKey}};
  for (const EndKey& end : ends) {
    // Trying every start column puts the wrap at every possible place in the text.
    for (int16_t col = 1; col <= 80; ++col) {
      SCOPED_TRACE(std::string(end.name) + " from column " + std::to_string(col));
      TearDown();  // a fresh call for every case
      SetUp();
      Caller(typed + end.remote);
      // The caller's text is there from the start, and the local key follows a second later.
      // Queued at once, it could end the input before the line had wrapped.
      if (!end.local.empty()) LocalKeysAt({{1, end.local}});
      ds.cursorKeyMode = 1;
      ds.cursorRow = 5;
      ds.cursorCol = col;
      GetInput({.maxLen = 32, .echoFg = 10, .promptFg = 11, .echo = true});
      EXPECT_EQ(ds.lastInput, "UP");
    }
  }
}

// A word of 70 letters leaves no room for the next on the same row, so 24 words take 24 rows. All
// 1704 characters must come back, the last blank included.
TEST_F(GetInputTest, MoreThanTwentyWrappedLinesStayInOnePiece) {
  std::string text;
  for (int line = 0; line < 24; ++line) text += std::string(70, static_cast<char>('a' + line % 26)) + " ";
  Caller(text + "\r");
  ReadLine();
  EXPECT_EQ(ds.lastInput, text);
}

struct CursorCase {
  const char* name;
  std::string remote;
  std::string local;
  std::string answer;
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorWords : public GetInputTest, public ::testing::WithParamInterface<CursorCase> {};

// No case contains an ENTER: the cursor key ends the input by itself, and its word replaces text
// already typed, as in "abH", which answers "UP".
TEST_P(CursorWords, EndTheInputInCursorKeyMode) {
  const CursorCase& c = GetParam();
  TestLink& link = Caller(c.remote);
  if (!c.local.empty()) keys().Push(c.local);
  ds.cursorKeyMode = 1;
  ReadLine();
  EXPECT_EQ(ds.lastInput, c.answer);
  EXPECT_TRUE(link.sent.ends_with("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CursorWords,
    ::testing::Values(CursorCase{"RemoteH", "H", "", "UP"}, CursorCase{"RemoteP", "P", "", "DOWN"},
                      CursorCase{"RemoteK", "K", "", "LEFT"},
                      CursorCase{"RemoteM", "M", "", "RIGHT"},
                      CursorCase{"RemoteAfterText", "abH", "", "UP"},
                      CursorCase{"LocalUp", "", kUpKey, "UP"},
                      CursorCase{"LocalDown", "", kDownKey, "DOWN"},
                      CursorCase{"LocalLeft", "", kLeftKey, "LEFT"},
                      CursorCase{"LocalRight", "", kRightKey, "RIGHT"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GetInputTest, LocalCursorKeysAreNoAnswerInMode0) {
  Caller("ok\r");
  keys().Push(kUpKey);
  ReadLine();
  EXPECT_EQ(ds.lastInput, "ok");
}

// The answer is the ESC alone, without the caller's "ab", and no line break follows, unlike the
// cursor words.
TEST_F(GetInputTest, EscEndsAChatLineAtOnce) {
  TestLink& link = Caller("ab");
  ds.chatActive = 1;
  LocalKeysAt({{2, "\x1b"}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "\x1b");
  EXPECT_FALSE(link.sent.ends_with("\r\n"));
}

// The caller's text comes two seconds after the ESC, so the ESC is handled on its own and must
// neither end the input nor enter the line.
TEST_F(GetInputTest, EscOutsideAChatDoesNothing) {
  Caller();
  keys().Push("\x1b");
  CallerBytesAt({{2, "ok\r"}});
  ReadLine();
  EXPECT_EQ(ds.lastInput, "ok");
}

// The carrier drops at the first wait, when the bytes already received have been read. With
// exitOnCarrierLoss at 0, GetInput returns normally and the stay goes on in local mode.
TEST_F(GetInputTest, LostCarrierWithoutEndingReturnsTheTextSoFar) {
  TestLink& link = Caller(kLongWord + " bc");
  ds.exitOnCarrierLoss = 0;
  clock().onWait = [&link](ManualClock&) { link.carrier = false; };
  ReadLine();
  EXPECT_EQ(ds.lastInput, kLongWord + " bc");
  EXPECT_EQ(ds.carrierLost, 1);
  EXPECT_EQ(ds.localMode, 1);
}

TEST_F(GetInputTest, NestedCallKeepsTheOuterCallsLine) {
  TestLink& link = Caller(kLongWord + " bc");
  std::string nested;
  bool done = false;
  clock().onWait = [&](ManualClock&) {
    if (done) return;
    // Set before the nested call, because any wait inside that call runs this same hook and would
    // nest again.
    done = true;
    // What the chat does around each of its lines.
    const std::string saved = ds.lastInput;
    link.incoming += "hello\r";
    GetInput({.maxLen = 0, .echoFg = 10, .autoReturn = true, .promptFg = 11, .echo = true});
    nested = ds.lastInput;
    // Both calls answer through ds.lastInput, so the outer text is put back by hand. The "d" added
    // next must then join the outer line, which shows that the nested call did not disturb it.
    ds.lastInput = saved;
    link.incoming += "d\r";
  };
  ds.suppressInputNewline = 1;
  ReadLine();
  EXPECT_EQ(nested, "hello");
  EXPECT_EQ(ds.lastInput, kLongWord + " bcd");
}

// ---- the idle loop ----

class IdleLoop : public GetInputTest {
 protected:
  // The base comes first because it sets up the call that LocalStay changes.
  void SetUp() override {
    GetInputTest::SetUp();
    LocalStay();
  }
};

// Starting 300 ms into a second, the first wait is 700 ms and the next hundred are a full second
// each: 101 waits, 100.7 seconds.
TEST_F(IdleLoop, WakesOnceASecondOnTheWholeSecond) {
  clock().AdvanceMs(300);
  int waits = 0;
  int offSecond = 0;
  clock().onWait = [&](ManualClock& c) {
    ++waits;
    if (c.Now().millisecond != 0) ++offSecond;
  };
  GetInput({.maxLen = 1, .timeout = 100, .echoFg = 0, .autoReturn = true, .promptFg = 0});
  EXPECT_EQ(ds.lastInput, "-1");
  EXPECT_EQ(waits, 101);
  EXPECT_EQ(offSecond, 0);
  EXPECT_EQ(clock().ElapsedMs(), 300 + 100700);  // 0.7 s to 14:05:10, then 100 s
}

// A keyboard that is asked once per pass of the input loop: it sees every
// pass, and types keys at chosen seconds.
class PassWatchingKeys : public KeySource {
 public:
  // Must be set before the first Poll; calling an empty std::function throws.
  std::function<std::string()> onPoll;
  std::string Poll() override { return onPoll(); }
};

TEST_F(IdleLoop, StatusLineRefreshedOncePerThirtySecondBoundary) {
  // Every status-line drawing clears helpShown; each pass sets it again, so
  // each drawing is seen once.
  std::vector<int> drawnAt;
  // Empty means not started, "-" means finished, anything else is the keys still to type. Without
  // the "-" mark, typing would be refilled on each pass in second 21 and that second would not
  // end.
  std::string typing;
  // Starts as set, so the first pass does not record a drawing that did not happen.
  ds.helpShown = 1;
  auto watcher = std::make_unique<PassWatchingKeys>();
  watcher->onPoll = [&]() -> std::string {
    const int second = static_cast<int>(clock().ElapsedMs() / 1000);
    if (ds.helpShown == 0) drawnAt.push_back(second);
    ds.helpShown = 1;
    // Keys typed in a boundary second make several passes in that second.
    if (second == 21 && typing.empty()) typing = "abcd";
    if (typing.empty() || typing == "-") return "";
    std::string key(1, typing[0]);
    typing = typing.size() > 1 ? typing.substr(1) : "-";
    return key;
  };
  // The lambda refers to locals of this test, and it has to be in place before the move, which
  // leaves watcher empty.
  ConsoleUseKeys(std::move(watcher));
  GetInput({.maxLen = 0, .timeout = 100, .echoFg = 0, .autoReturn = true, .promptFg = 0});
  // 14:05:09 + 21 s = 14:05:30, then 14:06:00 and 14:06:30.
  EXPECT_EQ(drawnAt, (std::vector<int>{21, 51, 81}));
  // The time-out counts from the start of the call. Had the keys typed at second 21 restarted it,
  // the wait would have passed 14:07:00 and drawnAt would hold a fourth entry, 111.
  EXPECT_EQ(ds.lastInput, "-1");
}

// ---- companions ----

TEST(KeyCode, FirstCharacterLowByteSecondHighByte) {
  struct Case {
    std::string key;
    uint16_t code;
  };
  // A missing byte counts as 0, so "A" is 65, while "ab" is 0x62 * 256 + 0x61. The 0xFF rows need
  // the bytes taken as unsigned; a sign-extended char would turn 255 into 0xFFFF.
  const Case cases[] = {{"", 0},
                        {"A", 65},
                        {"\x1b", 27},
                        {"\xff", 255},
                        {kUpKey, 0x4800},
                        {std::string("\0\x2d", 2), 0x2D00},
                        {"ab", 0x6261},
                        {"\xff\xff", 0xFFFF}};
  for (const Case& c : cases) EXPECT_EQ(KeyCode(c.key), c.code) << "key size " << c.key.size();
}

TEST_F(GetInputTest, FlushInputDiscardsTheChosenSide) {
  struct Case {
    int16_t mode;
    bool linkKept, localKept;
  };
  // Mode 1 empties the link, 2 the keyboard, and 0 and 3 both. Keys kept by one round are drained
  // before the next types its own.
  for (const Case c : {Case{1, false, true}, Case{2, true, false}, Case{0, false, false},
                       Case{3, false, false}}) {
    SCOPED_TRACE(c.mode);
    TestLink& link = Caller("abc");
    while (keys().size() > 0) LocalReadKey();
    keys().Type("xyz");
    FlushInput(c.mode);
    EXPECT_EQ(!link.incoming.empty(), c.linkKept);
    EXPECT_EQ(keys().size() > 0, c.localKept);
  }
}

// The code 72 is a plain "H" in the low byte, not the Up key 0x4800, so a local "H" stays a letter
// even in cursor key mode. Return and Finish both set the answer, while Nothing must leave it
// alone; "before" is written anew for each case to show that.
TEST_F(GetInputTest, SysopKeyTable) {
  struct Case {
    uint16_t code;
    int16_t chatActive, cursorKeyMode;
    SysopKeyResult result;
    std::string answer;
  };
  const Case cases[] = {
      {27, 1, 0, SysopKeyResult::Return, "\x1b"},
      {27, 0, 0, SysopKeyResult::Nothing, "before"},
      {0x4800, 0, 1, SysopKeyResult::Finish, "UP"},
      {0x5000, 0, 1, SysopKeyResult::Finish, "DOWN"},
      {0x4B00, 0, 1, SysopKeyResult::Finish, "LEFT"},
      {0x4D00, 0, 1, SysopKeyResult::Finish, "RIGHT"},
      {0x4D00, 0, 0, SysopKeyResult::Nothing, "before"},
      {72, 0, 1, SysopKeyResult::Nothing, "before"},
      {65, 1, 1, SysopKeyResult::Nothing, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ds.lastInput = "before";
    ds.chatActive = c.chatActive;
    ds.cursorKeyMode = c.cursorKeyMode;
    EXPECT_EQ(SysopKey(c.code), c.result);
    EXPECT_EQ(ds.lastInput, c.answer);
  }
}

}  // namespace
}  // namespace door::test
