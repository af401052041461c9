// The inline colour-code markup inside the display library: the two forms
// of a text, coloured (for colour callers) and plain (for everyone else and
// for every length).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

class TrapScope;

// The colour sequence that opens a run of text in fg on bg. A blinking run
// keeps bold for a bright colour by sending the sequence twice with the
// second one's bold turned into blink (ESC[1;3x;4ym ESC[5;3x;4ym); a dark
// one becomes ESC[5;3x;4ym.
std::string LeadSequence(int16_t fg, int16_t bg, bool blink);
// The same sequence, appended to out.
void AppendLeadSequence(std::string& out, int16_t fg, int16_t bg, bool blink);

struct TextForms {
  std::string coloured;  // T: lead sequence, text, spans turned into sequences
  std::string plain;     // P: the text without the markup
};

// Both forms of text as printed in fg on bg. codes false leaves the markup
// alone; spanPass false (the one-shot raw echo) only takes the prefixed
// codes out of the plain form. trap, when given, passes the checkpoints of
// the colour printing.
TextForms BuildTextForms(std::string_view text, int16_t fg, int16_t bg, bool blink, bool codes,
                         bool spanPass, TrapScope* trap);

}  // namespace door
