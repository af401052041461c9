#include "display/inline_codes.h"

#include <array>

#include "display/color_sequence.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr size_t kNone = static_cast<size_t>(-1);

// The seven code characters and their bright colours.
constexpr int kCodes = 7;
constexpr char kCodeChars[kCodes] = {'~', '`', '@', '^', '|', '{', '}'};
constexpr int16_t kCodeColours[kCodes] = {9, 10, 11, 12, 13, 14, 15};

// Index of each byte in the two tables above, -1 for a byte that is no code.
constexpr std::array<int8_t, 256> kCodeIndex = [] {
  std::array<int8_t, 256> index{};
  index.fill(-1);
  for (int i = 0; i < kCodes; ++i)
    index[static_cast<unsigned char>(kCodeChars[i])] = static_cast<int8_t>(i);
  return index;
}();

int CodeIndex(char c) { return kCodeIndex[static_cast<unsigned char>(c)]; }
bool IsCode(char c) { return CodeIndex(c) >= 0; }
bool IsPrefix(char c) { return c == '*' || c == '%'; }
bool IsDoublePrefix(char a, char b) { return (a == '%' && b == '*') || (a == '*' && b == '%'); }

// Takes the prefixed codes (%* or *% and a code character; * or % and a code
// character) out of the plain form. The scan walks positions of the
// shrinking text up to the length it had at the start; at each position a
// three-character code goes first, then a two-character code at the same
// place. Copying into a new string instead of deleting in place keeps it
// linear however many codes a text carries.
std::string RemovePrefixedCodes(std::string_view p) {
  const size_t star = p.find('*');
  const size_t pct = p.find('%');
  if (star == kNone && pct == kNone) return std::string(p);
  const size_t start = (star != kNone && pct != kNone) ? std::min(star, pct) : 0;
  std::string out(p.substr(0, start));
  size_t r = start;  // next unread character of p
  for (size_t i = start; i < p.size() && r < p.size(); ++i) {
    if (r + 2 < p.size() && IsDoublePrefix(p[r], p[r + 1]) && IsCode(p[r + 2])) r += 3;
    if (r + 1 < p.size() && IsPrefix(p[r]) && IsCode(p[r + 1])) r += 2;
    if (r < p.size()) out += p[r++];
  }
  out += p.substr(r);
  return out;
}

// The span pass over T = lead + text, into out. Each code character whose
// next occurrence exists opens a span that this occurrence closes: the
// opener (with a prefix just before it) becomes ESC[0m and the span's
// colour, the closer becomes ESC[0m and the call's colour again. The
// inserted sequences carry no code characters, so resuming the scan just
// after the opener is the same as carrying on with the span's inner text,
// and the whole pass is one walk over the text. spans counts the spans of
// each code character. Nothing but out is allocated.
void SpanPass(std::string_view text, int16_t fg, int16_t bg, bool blink,
              std::array<int, kCodes>& spans, TrapScope* trap, std::string& out) {
  auto at = [trap](int16_t location) {
    if (trap) trap->At(location);
  };
  // A span of each code character that waits for its closer: the closer is
  // that character's next occurrence, so none of the same comes between.
  std::array<bool, kCodes> waiting{};
  out.reserve(out.size() + text.size() + 64);
  AppendLeadSequence(out, fg, bg, blink);
  for (size_t i = 0; i < text.size(); ++i) {
    // The characters up to the next code character go over as they are.
    const size_t run = i;
    while (i < text.size() && CodeIndex(text[i]) < 0) ++i;
    out.append(text, run, i - run);
    if (i == text.size()) break;

    const int code = CodeIndex(text[i]);
    if (waiting[code]) {
      at(loc::kSpanClose);
      waiting[code] = false;
      out += kReset;
      AppendLeadSequence(out, fg, bg, blink);
      continue;
    }
    if (text.find(text[i], i + 1) == std::string_view::npos) {
      out += text[i];  // no partner: the character stays in the text
      continue;
    }
    at(loc::kSpanOpen);
    int16_t colour = kCodeColours[code];
    ++spans[code];
    at(loc::kSpanCounted);
    // The prefix is whatever stands just before the opener in T; the lead
    // sequence always comes first, so there are at least ten characters.
    at(loc::kSpanPrefix);
    bool dark = false, blinking = false;
    const size_t n = out.size();
    if (n >= 2 && IsDoublePrefix(out[n - 2], out[n - 1])) {
      dark = blinking = true;
      out.resize(n - 2);
    } else if (n >= 1 && out[n - 1] == '*') {
      dark = true;
      out.resize(n - 1);
    } else if (n >= 1 && out[n - 1] == '%') {
      blinking = true;
      out.resize(n - 1);
    }
    if (dark) colour = static_cast<int16_t>(colour - 8);
    at(loc::kSpanColour);
    out += kReset;
    AppendLeadSequence(out, colour, bg, blinking);
    at(loc::kSpanCloserMarked);
    waiting[code] = true;
    at(loc::kSpanResume);  // the scan starts again just after the opener
  }
}

// Deletes from p the first 2 x spans[c] occurrences of each code character
// c: each span takes the first two that are left.
void DropSpanCodes(std::string& p, const std::array<int, kCodes>& spans) {
  std::array<int, kCodes> toDrop;
  for (size_t c = 0; c < toDrop.size(); ++c) toDrop[c] = 2 * spans[c];
  size_t kept = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const int code = CodeIndex(p[i]);
    if (code >= 0 && toDrop[code] > 0) {
      --toDrop[code];
      continue;
    }
    p[kept++] = p[i];
  }
  p.resize(kept);
}

}  // namespace

void AppendLeadSequence(std::string& out, int16_t fg, int16_t bg, bool blink) {
  const std::string_view seq = ColorSequenceView(fg, bg);
  const size_t at = out.size();
  out += seq;
  if (!blink) return;
  if (fg > 7) {
    out += seq;
    out[at + seq.size() + 2] = '5';  // the bold of the second copy
  } else {
    out[at + 2] = '5';
  }
}

std::string LeadSequence(int16_t fg, int16_t bg, bool blink) {
  std::string seq;
  AppendLeadSequence(seq, fg, bg, blink);
  return seq;
}

TextForms BuildTextForms(std::string_view text, int16_t fg, int16_t bg, bool blink, bool codes,
                         bool spanPass, TrapScope* trap) {
  TextForms forms;
  if (trap) trap->At(loc::kTextForms);
  if (!codes || !spanPass) {
    forms.coloured.reserve(2 * 10 + text.size());
    AppendLeadSequence(forms.coloured, fg, bg, blink);
    forms.coloured += text;
  }
  if (!codes) {
    forms.plain = std::string(text);
    return forms;
  }
  forms.plain = RemovePrefixedCodes(text);
  if (!spanPass) return forms;
  std::array<int, kCodes> spans{};
  SpanPass(text, fg, bg, blink, spans, trap, forms.coloured);
  DropSpanCodes(forms.plain, spans);
  return forms;
}

}  // namespace door
