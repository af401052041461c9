#include "display/inline_codes.h"

#include <array>
#include <vector>

#include "display/color_print.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr size_t kNone = static_cast<size_t>(-1);

// Bright colour of a code character, 0 when the character is no code.
int16_t CodeColour(char c) {
  switch (c) {
    case '~': return 9;
    case '`': return 10;
    case '@': return 11;
    case '^': return 12;
    case '|': return 13;
    case '{': return 14;
    case '}': return 15;
    default: return 0;
  }
}

bool IsCode(char c) { return CodeColour(c) != 0; }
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

// The span pass over T = lead + text. Each code character whose next
// occurrence exists opens a span that this occurrence closes: the opener
// (with a prefix just before it) becomes ESC[0m and the span's colour, the
// closer becomes ESC[0m and the call's colour again. The inserted sequences
// carry no code characters, so resuming the scan just after the opener is
// the same as carrying on with the span's inner text, and the whole pass is
// one walk over the text. spans counts the spans of each code character.
std::string SpanPass(std::string_view text, int16_t fg, int16_t bg, bool blink,
                     std::array<int, 256>& spans, TrapScope* trap) {
  auto at = [trap](int16_t location) {
    if (trap) trap->At(location);
  };
  // nextSame[i]: the next position holding the same code character.
  std::vector<size_t> nextSame(text.size(), kNone);
  std::array<size_t, 256> seen;
  seen.fill(kNone);
  for (size_t i = text.size(); i-- > 0;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!IsCode(text[i])) continue;
    nextSame[i] = seen[c];
    seen[c] = i;
  }
  std::vector<bool> closes(text.size(), false);
  const std::string resume = std::string(kReset) + LeadSequence(fg, bg, blink);

  std::string out = LeadSequence(fg, bg, blink);
  for (size_t i = 0; i < text.size(); ++i) {
    if (closes[i]) {
      at(loc::kSpanClose);
      out += resume;
      continue;
    }
    if (!IsCode(text[i]) || nextSame[i] == kNone) {
      out += text[i];
      continue;
    }
    at(loc::kSpanOpen);
    int16_t colour = CodeColour(text[i]);
    ++spans[static_cast<unsigned char>(text[i])];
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
    out += LeadSequence(colour, bg, blinking);
    at(loc::kSpanCloserMarked);
    closes[nextSame[i]] = true;
    at(loc::kSpanResume);  // the scan starts again just after the opener
  }
  return out;
}

// Deletes from p the first 2 x spans[c] occurrences of each code character
// c: each span takes the first two that are left.
std::string DropSpanCodes(std::string_view p, const std::array<int, 256>& spans) {
  std::array<int, 256> toDrop;
  for (size_t c = 0; c < toDrop.size(); ++c) toDrop[c] = 2 * spans[c];
  std::string out;
  out.reserve(p.size());
  for (char ch : p) {
    int& left = toDrop[static_cast<unsigned char>(ch)];
    if (left > 0) {
      --left;
      continue;
    }
    out += ch;
  }
  return out;
}

}  // namespace

std::string LeadSequence(int16_t fg, int16_t bg, bool blink) {
  std::string seq = ColorSequence(fg, bg);
  if (!blink) return seq;
  if (fg > 7) {
    seq += seq;
    seq[12] = '5';  // the bold of the second copy
  } else {
    seq[2] = '5';
  }
  return seq;
}

TextForms BuildTextForms(std::string_view text, int16_t fg, int16_t bg, bool blink, bool codes,
                         bool spanPass, TrapScope* trap) {
  TextForms forms;
  if (trap) trap->At(loc::kTextForms);
  if (!codes || !spanPass) forms.coloured = LeadSequence(fg, bg, blink) + std::string(text);
  forms.plain = std::string(text);
  if (!codes) return forms;
  forms.plain = RemovePrefixedCodes(forms.plain);
  if (!spanPass) return forms;
  std::array<int, 256> spans{};
  forms.coloured = SpanPass(text, fg, bg, blink, spans, trap);
  forms.plain = DropSpanCodes(forms.plain, spans);
  return forms;
}

}  // namespace door
