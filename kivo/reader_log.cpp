// The reader log: one line per run through the pages.
#include <kivo/door.h>

#include <string>

#include "kivo/slideshow.h"

namespace door::kivo {

namespace {

constexpr const char* kLogName = "BBSKIVO.LOG";
constexpr const char* kLogHeader = "            BBS KIVO LOG";
constexpr size_t kTabWidth = 14;

// A number as the error file and the log write it: a blank (a minus sign for
// a negative value), the digits and one trailing blank.
std::string NumberField(int32_t value) {
  const int64_t v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " ";
}

// Blanks up to the next tab stop; a full tab when already on one.
void PadToNextTab(std::string& line) {
  line.append(kTabWidth - line.size() % kTabWidth, ' ');
}

}  // namespace

std::string ReaderLogLine(const std::string& userName, int16_t page) {
  // The name comes from the drop file: made safe before it reaches the log.
  std::string line = LogSafe(userName) + " read to screen " + NumberField(page) + " on ";
  PadToNextTab(line);
  line += DateText();
  PadToNextTab(line);
  line += TimeText();
  return line;
}

void AppendReaderLog(int16_t page) {
  // One whole-line write under a lock, with the header inside the same lock,
  // so readers on several nodes never tear a line or write the header twice.
  AppendSharedFile(kLogName, ReaderLogLine(ds.userName, page) + "\r\n",
                   std::string(kLogHeader) + "\r\n");
}

}  // namespace door::kivo
