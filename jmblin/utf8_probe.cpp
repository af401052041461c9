#include "jmblin/utf8_probe.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "serial/serial.h"
#include "support/clock.h"

namespace door {

namespace {

constexpr std::string_view kProbe = "\x1b[6n";
// U+00E9, e with an acute accent: one column as UTF-8, "├⌐" in CP437.
constexpr std::string_view kProbeCharacter = "\xC3\xA9";
constexpr int kCp437Width = 2;
constexpr int kUtf8Width = 1;
constexpr int kAnswerWaitMs = 2000;
// The wait is cut into slices, so that an answer arriving in pieces is
// collected whole even by a clock that cannot see the link (the tests').
constexpr int kWaitSliceMs = 100;
constexpr size_t kMaxAnswerBytes = 256;
constexpr int kMaxNumber = 9999;

// Reads a number at answer[at...]; false when no digit stands there.
bool ReadNumber(std::string_view answer, size_t& at, int& value) {
  const size_t from = at;
  value = 0;
  for (; at < answer.size() && answer[at] >= '0' && answer[at] <= '9'; ++at)
    value = std::min(kMaxNumber, value * 10 + (answer[at] - '0'));
  return at > from;
}

// Collects the answer until both reports are in, the answer is too long to
// be one, or the wait is over (on the steady clock: a clock step neither
// cuts the wait short nor draws it out).
std::string CollectAnswer() {
  std::string answer;
  const int64_t start = TheClock().SteadyMs();
  for (;;) {
    while (answer.size() < kMaxAnswerBytes && SerialWaiting() != 0)
      answer += static_cast<char>(SerialRead());
    if (CursorReports(answer).size() >= 2 || answer.size() >= kMaxAnswerBytes) break;
    const int64_t waited = TheClock().SteadyMs() - start;
    if (waited >= kAnswerWaitMs) break;
    // No answer comes over a line that is gone, and its waits end at once.
    if (SerialCarrierLost() != 0) break;
    SerialWaitInput(-1, static_cast<int>(std::min<int64_t>(kWaitSliceMs, kAnswerWaitMs - waited)));
  }
  return answer;
}

// Puts blanks where the character went and the cursor back where it stood:
// by position when the terminal said where that was, else by backspaces.
void EraseProbeCharacter(const std::vector<CursorReport>& reports, int width) {
  const std::string blanks(static_cast<size_t>(width), ' ');
  if (reports.empty()) {
    const std::string back(static_cast<size_t>(width), '\b');
    SerialSend(back + blanks + back);
    return;
  }
  const std::string home = "\x1b[" + std::to_string(reports[0].row) + ";" +
                           std::to_string(reports[0].col) + "H";
  SerialSend(home + blanks + home);
}

}  // namespace

std::vector<CursorReport> CursorReports(std::string_view answer) {
  std::vector<CursorReport> reports;
  for (size_t at = answer.find("\x1b["); at != std::string_view::npos;
       at = answer.find("\x1b[", at)) {
    at += 2;
    CursorReport r;
    if (!ReadNumber(answer, at, r.row) || at >= answer.size() || answer[at] != ';') continue;
    ++at;
    if (!ReadNumber(answer, at, r.col) || at >= answer.size() || answer[at] != 'R') continue;
    reports.push_back(r);
  }
  return reports;
}

void DetectUtf8() {
  SerialPurge();
  SerialSend(std::string(kProbe) + std::string(kProbeCharacter) + std::string(kProbe));
  const std::vector<CursorReport> reports = CursorReports(CollectAnswer());
  const bool utf8 = reports.size() >= 2 && reports[1].row == reports[0].row &&
                    reports[1].col - reports[0].col == kUtf8Width;
  EraseProbeCharacter(reports, utf8 ? kUtf8Width : kCp437Width);
  SerialPurge();
  if (!utf8) return;
  ds.utf8Caller = 1;
  SerialSetUtf8(true);
}

}  // namespace door
