// The reader log: one line per run through the pages.
#include <string>

#include "base/door_error.h"
#include "base/door_state.h"
#include "kivo/slideshow.h"
#include "support/dos_services.h"
#include "support/files.h"
#include "support/text.h"

namespace door::kivo {

namespace {

constexpr const char* kLogName = "BBSKIVO.LOG";
constexpr const char* kLogHeader = "            BBS KIVO LOG";
constexpr size_t kTabWidth = 14;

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
  AppendLockedWithHeader(kLogName, std::string(kLogHeader) + kCrLf,
                         ReaderLogLine(ds.userName, page) + kCrLf);
}

}  // namespace door::kivo
