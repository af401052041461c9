/*
 * Prints a text on the caller's terminal and the sysop's mirror while keeping one tracked cursor
 * in ds. The ColorPrint overloads come down to the two positional ones, which store the position,
 * settle the letter case and hand over to PrintConverted. That builds the coloured and plain
 * forms, sends one of them to both screens and advances the cursor by the plain length. NewLines
 * moves the same cursor, so it has to run after a print has stored its column.
 */
#include "display/color_print.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/door_state.h"
#include "console/console.h"
#include "display/fan_out.h"
#include "display/inline_codes.h"
#include "serial/serial.h"
#include "support/failure.h"
#include "support/text.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// Rows 24 and 25 of the local screen belong to the status line, so the tracked row stays within 1
// to 23.
constexpr int kCallerRows = 23;
constexpr int kCallerCols = 80;

void ConvertCase(std::string& text, int16_t caseMode) {
  if (caseMode == 1)
    UpperCaseInPlace(text);
  else if (caseMode == -1)
    LowerCaseInPlace(text);
}

int16_t Clamp16(int value, int low, int high) {
  return static_cast<int16_t>(std::clamp(value, low, high));
}

// The number in decimal, without blanks.
void AppendNumber(std::string& out, int16_t number) {
  // Eight characters hold the longest value, "-32768"; to_chars writes no terminator, hence the
  // append by range.
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// Everything after the case conversion, on a text already converted.
void PrintConverted(std::string_view text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
                    int16_t newline, int16_t centre, int16_t codes, TrapScope& trap) {
  // A nonzero rawOutput turns the span pass off, so paired code characters stay in the text and
  // count towards its length.
  TextForms forms = BuildTextForms(text, fg, bg, blink != 0, codes != 0, ds.rawOutput == 0, &trap);

  // The position may come straight from a call's arguments, so it is brought into range before it
  // is sent or used for arithmetic.
  ds.cursorRow = Clamp16(ds.cursorRow, 1, kCallerRows);
  ds.cursorCol = Clamp16(ds.cursorCol, 1, kCallerCols);
  const size_t plainLength = forms.plain.size();
  if (centre == 1 && plainLength <= static_cast<size_t>(kCallerCols)) {
    const int gap = kCallerCols - static_cast<int>(plainLength);
    // A 20-character text leaves a gap of 60 and starts at column 30; 79 or 80 characters start at
    // column 1. A longer text keeps the tracked column.
    ds.cursorCol = static_cast<int16_t>(gap > 1 ? gap / 2 : 1);
  }

  trap.At(loc::kColorPrintOutput);
  std::string out;
  if (ds.ansiDetected != 0) {
    const std::string& body = ds.colorMode != 0 ? forms.coloured : forms.plain;
    out.reserve(body.size() + 20);
    out += kEsc;
    out += '[';
    AppendNumber(out, ds.cursorRow);
    out += ';';
    AppendNumber(out, ds.cursorCol);
    out += 'f';
    out += body;
    out += "\x1b[0m";
  } else {
    // The move empties forms.plain, which is why plainLength was taken earlier.
    out = std::move(forms.plain);
  }
  ToMirrorAt(ds.cursorRow, ds.cursorCol, out);
  // The bell rings on the caller's terminal only.
  if (beep != 0) out += '\a';
  ToCaller(out);

  trap.At(loc::kColorPrintCursor);
  const size_t col = static_cast<size_t>(ds.cursorCol) + plainLength;
  trap.At(loc::kColorPrintCursorStored);
  // Advances by visible characters, not by the sequences sent. The column stops at 80 instead of
  // wrapping: 75 plus 10 is stored as 80.
  ds.cursorCol = static_cast<int16_t>(std::min(col, static_cast<size_t>(kCallerCols)));
  if (newline != 0) NewLines(1);
  LocalColor(15, 0);
  // Raw output lasts for one print; the next one handles spans again.
  ds.rawOutput = 0;
}

void PositionCursor(int16_t row, int16_t col) {
  if (row != 0) ds.cursorRow = row;
  if (col != 0) ds.cursorCol = col;
}

}  // namespace

void ColorPrint(std::string& text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
                int16_t row, int16_t col, int16_t newline, int16_t centre, int16_t caseMode,
                int16_t codes) {
  AsOneStep([&] {
    TrapScope trap(loc::kColorPrint);
    trap.At(loc::kColorPrintPosition);
    PositionCursor(row, col);
    trap.At(loc::kColorPrintCase);
    ConvertCase(text, caseMode);
    PrintConverted(text, fg, bg, blink, beep, newline, centre, codes, trap);
  });
}

void ColorPrint(std::string_view text, int16_t fg, int16_t bg, int16_t blink, int16_t beep,
                int16_t row, int16_t col, int16_t newline, int16_t centre, int16_t caseMode,
                int16_t codes) {
  if (caseMode == 1 || caseMode == -1) {
    // A view cannot be written to, so the conversion works on a copy, which as a std::string picks
    // the overload above.
    std::string copy(text);
    ColorPrint(copy, fg, bg, blink, beep, row, col, newline, centre, caseMode, codes);
    return;
  }
  // Nothing to convert: the text is printed where it stands.
  AsOneStep([&] {
    TrapScope trap(loc::kColorPrint);
    trap.At(loc::kColorPrintPosition);
    PositionCursor(row, col);
    trap.At(loc::kColorPrintCase);
    PrintConverted(text, fg, bg, blink, beep, newline, centre, codes, trap);
  });
}

void ColorPrint(std::string& text, const PrintOptions& o) {
  ColorPrint(text, o.fg, o.bg, o.blink, o.beep, o.row, o.col, o.newline, o.centre,
             static_cast<int16_t>(o.letterCase), o.spans);
}

void ColorPrint(std::string_view text, const PrintOptions& o) {
  ColorPrint(text, o.fg, o.bg, o.blink, o.beep, o.row, o.col, o.newline, o.centre,
             static_cast<int16_t>(o.letterCase), o.spans);
}

namespace {

void NewLinesStep(int16_t count) {
  TrapScope trap(loc::kNewLines);
  // A count of zero or less leaves even the column as it was.
  if (count < 1) return;
  ScreenModel& screen = LocalScreen();
  for (int16_t i = 0; i < count; ++i) {
    ToCaller(kCrLf);
    OnMirror([&screen] {
      // The break scrolls only the door's rows, never the status rows.
      const int top = screen.windowTop();
      const int bottom = screen.windowBottom();
      LocalSetWindow(1, kCallerRows);
      LocalWrite(kCrLf);
      LocalSetWindow(top, bottom);
    });
    ds.cursorRow = static_cast<int16_t>(std::min(ds.cursorRow + 1, kCallerRows + 1));
    if (ds.cursorRow > kCallerRows) {
      // On row 23 the tracked row would become 24 and is put back to 23. The caller, not the
      // mirror, then gets a second line break, unless the last input was a bare carriage return.
      if (ds.lastInput != "\r") ToCaller(kCrLf);
      ds.cursorRow = kCallerRows;
    }
  }
  ds.cursorCol = 1;
}

}  // namespace

void NewLines(int16_t count) {
  AsOneStep([count] { NewLinesStep(count); });
}

std::string PlainForm(std::string_view text) {
  // The colours do not affect the plain form: "~Hi~" gives "Hi" whatever they are.
  return BuildTextForms(text, 15, 0, false, true, true, nullptr).plain;
}

}  // namespace door
