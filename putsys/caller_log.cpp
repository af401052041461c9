/*
 * Turns the state of the finished call into its log-off entry. LogRecord brings each line to the
 * record length that the append is told to use. The whole entry, date and time included, is built
 * before AppendRecordsLocked is called.
 */
#include <array>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "putsys/pcboard_writes.h"
#include "support/dos_services.h"
#include "support/record_file.h"
#include "support/text.h"

namespace door {

namespace {

constexpr size_t kRecordLength = 64;
constexpr size_t kTextLength = kRecordLength - 2;
constexpr std::string_view kIndent = "      ";

// 62 characters of text, cut or blank-padded, and CR LF.
std::string LogRecord(std::string text) {
  // A long door or user name loses its end here, so CR LF still fills the last two bytes.
  text.resize(kTextLength, ' ');
  return text + "\r\n";
}

// mm-dd-yy: the first six characters of mm-dd-yyyy and the last two.
std::string ShortDate() {
  const std::string date = DateText();
  return date.substr(0, 6) + date.substr(date.size() - 2);
}

// The blank stands where a minus sign would: 12 gives " 12", -3 gives "-3".
std::string MinutesUsedText() {
  return (ds.minutesUsed >= 0 ? " " : "") + std::to_string(ds.minutesUsed);
}

}  // namespace

std::array<std::string, 4> CallerLogRecords() {
  return {
      LogRecord(std::string(kIndent) + "Logged off from (" + ds.doorName + ")"),
      LogRecord(std::string(kIndent) + "Minutes Used:" + MinutesUsedText()),
      LogRecord(ShortDate() + " (" + TimeText().substr(0, 5) + ") (" +
                std::to_string(ds.nodeNumber) + ") " + BlanksTrimmed(ds.userName) +
                " Off Normally"),
      LogRecord(std::string(kTextLength, '*')),
  };
}

void AppendCallerLog() {
  const std::array<std::string, 4> records = CallerLogRecords();
  AppendRecordsLocked(CallerLogPath(), kRecordLength, records);
}

}  // namespace door
