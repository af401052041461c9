// Does the caller's terminal expect UTF-8? A UTF-8 character of two bytes,
// sent between two cursor-position probes, moves the cursor one column on a
// terminal that decodes UTF-8 and two on a CP437 one, which shows each byte.
#pragma once

#include <string_view>
#include <vector>

namespace door {

// One answer to a cursor-position probe: ESC [ row ; column R.
struct CursorReport {
  int row = 0;
  int col = 0;
};

// The well-formed reports in a terminal's answer, in order; anything else in
// it is passed over. Numbers are capped at 9999.
std::vector<CursorReport> CursorReports(std::string_view answer);

// Sends the probe (ESC[6n, the character, ESC[6n), waits up to 2 seconds for
// both answers (less when they come sooner), erases the character, and sets
// ds.utf8Caller and the link's character set when the cursor moved one
// column. No answer, or any other move, means CP437.
void DetectUtf8();

}  // namespace door
