#include "support/dos_services.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "console/console.h"
#include "support/clock.h"
#include "support/failure.h"
#include "support/files.h"

namespace door {

namespace {

DosVersionQuery dosVersionQuery = nullptr;

constexpr int kMsPerUnit = 1000;  // one unit is about a second
constexpr int kKeyPollMs = 50;

}  // namespace

void LocalBackspace(int16_t& row, int16_t& col) {
  ScreenModel& screen = LocalScreen();
  int r = screen.row();
  int c = screen.col();
  if (c > 1) {
    --c;
  } else if (r > 1) {
    --r;
    c = ScreenModel::kCols;
  }
  // The blank is written as teletype output: in a text mode that replaces
  // the character only, so the cell keeps its colour (a field drawn on a
  // coloured background stays coloured), and it leaves the cursor one cell
  // further on: after the erased cell, or at the start of the next row.
  LocalPutCell(r, c, ' ', screen.At(r, c).attr);
  if (c < ScreenModel::kCols)
    LocalGotoXY(r, c + 1);
  else
    LocalGotoXY(std::min(r + 1, ScreenModel::kRows), 1);
  row = static_cast<int16_t>(r);
  col = static_cast<int16_t>(c);
}

void PackAttribute(int16_t fg, int16_t bg, int16_t& attribute) {
  attribute = PackAttribute(fg, bg);
}

int16_t PackAttribute(int16_t fg, int16_t bg) {
  const int blink = (fg & 16) ? 128 : 0;
  return static_cast<int16_t>((bg & 15) * 16 + blink + (fg & 15));
}

void UnpackAttribute(int16_t& fg, int16_t& bg, int16_t attribute) {
  fg = static_cast<int16_t>((attribute & 15) + ((attribute & 128) ? 16 : 0));
  bg = static_cast<int16_t>((attribute >> 4) & 7);
}

namespace {
DelayStep delayStep = nullptr;
}  // namespace

void SetDelayStep(DelayStep step) { delayStep = step; }

void Delay(int16_t units) {
  if (units <= 0) return;
  LocalRefresh();
  if (delayStep == nullptr) {
    TheClock().WaitReadable({}, units * kMsPerUnit);
    return;
  }
  for (int16_t unit = 0; unit < units; ++unit) {
    TheClock().WaitReadable({}, kMsPerUnit);
    delayStep();
  }
}

void DelayOrKey(int16_t units) {
  if (units <= 0) return;
  LocalRefresh();
  const int total = units * kMsPerUnit;
  for (int waited = 0;;) {
    if (!LocalReadKey().empty()) return;
    if (waited >= total) return;
    const int slice = std::min(kKeyPollMs, total - waited);
    const int fd = LocalKeyFd();
    TheClock().WaitReadable(std::span<const int>(&fd, 1), slice);
    waited += slice;
  }
}

namespace {

// Callers may end a name with a character 0, as DOS wanted; the name stops
// there.
std::string_view UpToNul(std::string_view name) { return name.substr(0, name.find('\0')); }

}  // namespace

bool FileExists(std::string_view name) {
  name = UpToNul(name);
  return !name.empty() && PathExists(name);
}

// The whole name is used: cutting a long name short would test another file.
int16_t FileCanOpen(std::string_view name) {
  name = UpToNul(name);
  if (name.empty()) return 0;
  try {
    return PathReadable(name) ? -1 : 0;
  } catch (...) {
    return 0;
  }
}

void FlushLocalKeys() {
  while (!LocalReadKey().empty()) {
  }
}

// Linux offers every service the door needs from DOS 3 on; it answers as a
// late DOS would.
void DosVersion(int16_t& major, int16_t& minor) {
  if (dosVersionQuery != nullptr) {
    dosVersionQuery(major, minor);
    return;
  }
  major = 7;
  minor = 0;
}

void SetDosVersionQuery(DosVersionQuery query) { dosVersionQuery = query; }

void SetExitCode(int16_t code) { SetExitCodeValue(code & 0xFF); }

int32_t SecondsOfDay() {
  const DateTime t = TheClock().Now();
  return static_cast<int32_t>(t.hour) * 3600 + t.minute * 60 + t.second;
}

int32_t SteadySeconds() {
  const int64_t seconds = TheClock().SteadyMs() / 1000;
  return static_cast<int32_t>(std::clamp<int64_t>(seconds, 1, INT32_MAX));
}

int32_t SecondsSinceStamp(int32_t& stamp) {
  const int32_t now = SteadySeconds();
  if (stamp <= now)
    return static_cast<int32_t>(std::min<int64_t>(int64_t{now} - stamp, INT32_MAX));
  stamp = now;
  return 0;
}

namespace {

std::string TwoDigits(int v) {
  v = std::clamp(v, 0, 99);
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

std::string TimeText() {
  const DateTime t = TheClock().Now();
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string DateText() {
  const DateTime t = TheClock().Now();
  const int y = std::clamp(t.year, 0, 9999);
  std::string year = std::to_string(y);
  year.insert(0, 4 - year.size(), '0');
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + year;
}

}  // namespace door
