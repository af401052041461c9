#include "display/status_line.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "base/drop_file_type.h"
#include "base/time_accounting.h"
#include "console/console.h"
#include "display/fan_out.h"
#include "support/clock.h"
#include "support/dos_services.h"

namespace door {

namespace {

constexpr int kTopRow = 24;
constexpr int kBottomRow = 25;
constexpr int kLastCol = 80;
uint8_t Attr(int16_t fg, int16_t bg) { return static_cast<uint8_t>(PackAttribute(fg, bg)); }

// Writes text on a status row from col on, cell by cell, clipped at column
// 80 so that nothing wraps into the next row. Returns the column after the
// text (81 at most).
int PutText(int row, int col, std::string_view text, uint8_t attr) {
  for (char c : text) {
    if (col > kLastCol) break;
    if (col >= 1) LocalPutCell(row, col, static_cast<uint8_t>(c), attr);
    ++col;
  }
  return std::min(col, kLastCol + 1);
}

// A count of minutes right-aligned to end in column 73: four digits from
// column 70 above 999, else three from column 71. What does not fit the four
// columns 70-73 is shown at its limit: above 9999 as 9999, below -999 as
// -999 (a negative value of one or two digits fits the three columns).
void PutMinutes(int row, int value, uint8_t attr) {
  char buf[8];
  if (value > 999 || value < -99) {
    std::snprintf(buf, sizeof buf, "%4d", std::clamp(value, -999, 9999));
    PutText(row, 70, buf, attr);
  } else {
    std::snprintf(buf, sizeof buf, "%3d", value);
    PutText(row, 71, buf, attr);
  }
}

// The number of calls: ##,### / #,### / ### / ## by size, a smaller one as
// the number with one blank on each side.
std::string TimesOnText(int16_t timesOn) {
  const int n = timesOn;
  if (n >= 1000) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d,%03d", n / 1000, n % 1000);
    return buf;
  }
  if (n >= 10) return std::to_string(n);
  return " " + std::to_string(n) + " ";
}

std::string ClockText() {
  const DateTime now = TheClock().Now();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", now.hour % 100, now.minute % 100);
  return buf;
}

// The node number, and one blank after a number of one digit.
int PutNode() {
  std::string node = std::to_string(ds.nodeNumber);
  if (ds.nodeNumber < 10) node += ' ';
  return PutText(kTopRow, 1, node, Attr(14, 4));
}

void DrawTopRow(uint8_t text, uint8_t blinking) {
  int col = PutNode();

  std::string caller = "(" + ds.connectSpeed;
  if (ds.localMode == 0 && ds.errorCorrected != 0) caller += 'E';
  caller += ") " + ds.userName;
  col = PutText(kTopRow, col, caller, text);

  const std::string door = ds.doorName + ds.doorVersion;
  const int length = static_cast<int>(door.size());
  // (79 - length) / 2 rounded down, also for a name longer than the row.
  int start = length <= 79 ? (79 - length) / 2 : -((length - 78) / 2);
  if (col > start) start = col + 2;
  PutText(kTopRow, start, door, text);

  PutMinutes(kTopRow, ds.minutesUsed, text);
  if (IsPcboardFamily(ds.dropFileType))
    PutText(kTopRow, 74, std::string_view(ds.sysopNextFlag).substr(0, 1), blinking);
  PutText(kTopRow, 75, ds.loginTime, text);
}

void DrawBottomRow(uint8_t text) {
  PutText(kBottomRow, 1, ds.ansiDetected == -1 ? "G" : "A", text);
  PutText(kBottomRow, 3, "(" + ds.lastCallDate + ")  ", text);
  // The number in brackets belongs to nothing the door keeps; it reads 0.
  PutText(kBottomRow, 15, "Sec(0)=" + std::to_string(ds.securityLevel), text);
  PutText(kBottomRow, 27,
          "Times On=" + TimesOnText(ds.timesOn) + "  Up:Dn=" + std::to_string(ds.uploads) + ":" +
              std::to_string(ds.downloads),
          text);
  PutText(kBottomRow, 60, "HOME=Help", text);
  PutMinutes(kBottomRow, ds.timeLeft, text);
  PutText(kBottomRow, 75, ClockText(), text);
}

}  // namespace

int PutStatusText(int row, int col, std::string_view text, uint8_t attr) {
  return PutText(row, col, text, attr);
}

int PutStatusNode() { return PutNode(); }

void StatusLine() {
  TimeAccounting();
  if (!MirrorGetsCopy() || ds.statusLineOff != 0) return;

  LocalShowCursor(false);
  LocalSetWindow(1, kBottomRow);
  ds.helpShown = 0;
  const uint8_t text = Attr(0, 7);
  for (int row = kTopRow; row <= kBottomRow; ++row)
    for (int col = 1; col <= kLastCol; ++col) LocalPutCell(row, col, ' ', text);

  DrawTopRow(text, Attr(16, 7));
  DrawBottomRow(text);

  LocalSetWindow(1, 23);
  LocalColor(15, 0);
  LocalGotoXY(std::clamp<int>(ds.cursorRow, 1, 25), std::clamp<int>(ds.cursorCol, 1, kLastCol));
  LocalShowCursor(true);
}

}  // namespace door
