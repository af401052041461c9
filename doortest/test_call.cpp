// The test kit's whole call in process: the test doubles (in-memory link,
// scripted keyboard, manual clock) put in through the framework's seams, a
// temporary directory with a ready call, and RunDoorProgram run as for a
// real call, without the process's terminal and signals.
#include "kivo/testing.h"

#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "jmblin/door_program.h"
#include "jmblin/program_state.h"
#include "support/clock.h"
#include "support/test_clock.h"
#include "support/test_keys.h"
#include "support/test_link.h"

namespace door::testing {

namespace {

// A realistic DOOR.SYS of 52 lines for caller.
std::string DoorSysFor(const TestCaller& caller) {
  std::vector<std::string> lines = {
      "COM1:", "38400", "8", std::to_string(caller.node), "38400", "Y", "N", "N", "N",
      caller.name, "ANYTOWN, ST", "555-555-0100", "555-555-0101", "SECRET", "100", "12",
      "12/20/94", std::to_string(caller.minutesLeft * 60), std::to_string(caller.minutesLeft),
      caller.ansi ? "GR" : "NG", "23", "N", "1,2,3", "1", "12/31/99", "42", "Z", "5", "10", "0",
      "1000", "01/01/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "SYSOP", "JQ", "00:00", "Y", "N",
      "Y", "7", "0", "12/01/94", "13:50", "20:00", "100", "0", "100", "200", "A COMMENT",
      "3", "4"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Counts matches that do not overlap, resuming after the end of each one. The needle must not be
// empty, or the search would never move on.
int Occurrences(std::string_view haystack, std::string_view needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size()))
    ++n;
  return n;
}

}  // namespace

// The script of one call and its progress through it. The clock and link pointers only observe:
// the clock itself is handed to SetClock, the link comes from UseTestLink.
struct TestCall::State {
  TestCaller caller;
  std::filesystem::path dir;
  std::filesystem::path oldDir;
  ManualClock* clock = nullptr;
  TestLink* link = nullptr;
  std::deque<std::optional<std::string>> answers;  // nullopt: the caller hangs up
  int probesAnswered = 0;
  int answersSent = 0;
  // Start-up's waits (the terminal probes) are no key waits: the caller's
  // answers are for the door's body only, or a terminal that does not
  // answer a probe would see its first answer thrown away with the probe.
  bool bodyRunning = false;
  std::function<void(int)> beforeAnswer;

  // Runs after every wait of the door, the clock already moved on.
  void OnWait() {
    // The caller's terminal answers each cursor-position probe.
    if (caller.ansi && Occurrences(link->sent, "\x1b[6n") > probesAnswered) {
      // One reply per wait: the whole output is recounted each time, so two probes sent together
      // are answered over two waits.
      link->incoming += "\x1b[1;1R";
      ++probesAnswered;
      return;
    }
    // The next answer is held back until the door has taken the earlier input, so each answer
    // meets its own prompt.
    if (!bodyRunning || answers.empty() || !link->incoming.empty() || !link->arriving.empty())
      return;
    // Runs before the answer reaches the door, so the look still sees the screen at the prompt; n
    // starts at 0.
    if (beforeAnswer) beforeAnswer(answersSent);
    ++answersSent;
    if (answers.front())
      link->incoming += *answers.front();
    else
      link->carrier = false;
    answers.pop_front();
  }
};

TestCall::TestCall(const TestCaller& caller) : state_(std::make_unique<State>()) {
  state_->caller = caller;
  ResetProgramState();
  UseFreshTestKeys();
  auto clock = std::make_unique<ManualClock>(DateTime{1994, 12, 21, 14, 5, 9});
  // The pointer is taken before the move, which leaves the local one empty.
  state_->clock = clock.get();
  SetClock(std::move(clock));
  state_->clock->onWait = [state = state_.get()](ManualClock&) { state->OnWait(); };
  state_->oldDir = std::filesystem::current_path();
  // A writable array, because mkdtemp puts the chosen name over the X's.
  char pattern[] = "/tmp/kivodoor-test.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary directory");
  state_->dir = pattern;
  // The working directory belongs to the whole process, so two TestCalls must not be alive at
  // once.
  std::filesystem::current_path(state_->dir);
  WriteFile("door.cfg", "DOOR.SYS\r\nTest Board\r\nSam\r\nSysop\r\n");
  WriteFile("DOOR.SYS", DoorSysFor(caller));
  state_->link = &UseTestLink();
}

TestCall::~TestCall() {
  // The error-code overloads keep the clean-up from throwing out of the destructor. The old
  // directory is restored before the temporary one is removed.
  std::error_code ec;
  std::filesystem::current_path(state_->oldDir, ec);
  std::filesystem::remove_all(state_->dir, ec);
  ResetProgramState();
}

// Splits the command line at white space, so quotes do not hold a word together; "a b" after an
// empty command gives door, a, b.
int TestCall::Run(const DoorIdentity& identity, const DoorBody& body, std::string_view commandLine) {
  std::vector<std::string> words = {identity.command.empty() ? "door" : identity.command};
  std::istringstream in{std::string(commandLine)};
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<char*> argv;
  // Pointers are taken only once words is complete: a growing vector moves its strings and would
  // leave them dangling.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  State* state = state_.get();
  state->bodyRunning = false;
  // Scripted answers start to flow only from here; body is held by reference, which outlasts the
  // run.
  const DoorBody inBody = [state, &body] {
    state->bodyRunning = true;
    body();
  };
  return RunDoorProgramOn(static_cast<int>(words.size()), argv.data(), identity, inBody,
                          CallPlatform::kInProcessTest);
}

void TestCall::CallerTypes(std::initializer_list<std::string_view> answers) {
  for (std::string_view answer : answers) state_->answers.emplace_back(answer);
}

void TestCall::BeforeAnswer(std::function<void(int n)> look) { state_->beforeAnswer = std::move(look); }

// Goes straight to the link without waiting for a prompt, and holds back the scripted answers
// until it is read.
void TestCall::CallerSends(std::string_view bytes) { state_->link->incoming += bytes; }

// A zero byte and the byte after it form one key, so 'a', 0, ';' push two keys. The view needs an
// explicit length, as a plain literal ends at its first zero.
void TestCall::SysopTypes(std::string_view keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      TestKeys().Push(std::string(keys.substr(i, 2)));
      ++i;
    } else {
      TestKeys().Push(std::string(1, keys[i]));
    }
  }
}

// Queued like an answer, so the carrier drops only after the answers given before it.
void TestCall::CallerHangsUp() { state_->answers.emplace_back(std::nullopt); }
void TestCall::HangUpAfterBytes(int64_t bytes) { state_->link->dropCarrierAfter = bytes; }

void TestCall::AdvanceSeconds(int64_t seconds) { state_->clock->AdvanceSeconds(seconds); }
int64_t TestCall::ElapsedMs() const { return state_->clock->ElapsedMs(); }

std::string TestCall::Directory() const { return state_->dir.string(); }

void TestCall::WriteFile(std::string_view name, std::string_view content) const {
  std::ofstream out(state_->dir / std::string(name), std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A missing file reads as an empty string, just as an empty one does.
std::string TestCall::ReadFile(std::string_view name) const {
  std::ifstream in(state_->dir / std::string(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& TestCall::CallerReceived() const { return state_->link->sent; }

// ESC [ ... final byte, and ESC followed by one character, are taken out.
std::string TestCall::CallerText() const {
  const std::string& sent = state_->link->sent;
  std::string text;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] != '\x1b') {
      text += sent[i];
      continue;
    }
    if (i + 1 < sent.size() && sent[i + 1] == '[') {
      // The '[' is stepped over first because it lies in the final-byte range itself. In ESC
      // [1;31mHi the scan stops at 'm', the loop passes it, and "Hi" remains.
      i += 2;
      while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) ++i;
    } else {
      ++i;
    }
  }
  return text;
}

// Both ends are included: columns 3 to 16 give 14 characters.
std::string TestCall::ScreenText(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(LocalScreen().At(row, c).ch);
  return s;
}

ScreenCell TestCall::Cell(int row, int col) const {
  const auto cell = LocalScreen().At(row, col);
  return {.ch = static_cast<char>(cell.ch),
          .fg = static_cast<int16_t>(cell.attr & 15),
          .bg = static_cast<int16_t>((cell.attr >> 4) & 7),
          .blink = (cell.attr & 128) != 0};
}

}  // namespace door::testing
