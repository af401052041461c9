/*
 * Converts USERS.SYS fields between raw record bytes and the shared state ds. The readers change
 * only ds, while the writers patch the record in place. WriteDateLastOn and WriteAlias may leave
 * their bytes alone, so the record passed in must still hold its earlier contents.
 */
#include <cstdint>
#include <span>
#include <string>

#include "base/door_state.h"
#include "getsys/pcboard_files.h"
#include "getsys/users_sys_table.h"
#include "support/clock.h"
#include "support/dos_services.h"

namespace door::userssys {

namespace {

constexpr uint8_t kAliasOff = '0';

}  // namespace

void WriteFlagByte(std::span<uint8_t> field) { field[0] = 1; }

void WriteDateLastOn(std::span<uint8_t> field) {
  if (ds.logOffRequested == 0) return;
  const DateTime today = TheClock().Now();
  PutInt16(field, static_cast<int16_t>(DayNumber(today.year, today.month, today.day)));
}

void WriteTimeLastOn(std::span<uint8_t> field) { PutText(field, TimeText().substr(0, 5) + " "); }

void ReadExpertMode(std::span<const uint8_t> field) {
  // Any byte other than the value 1, the character '1' included, gives N.
  ds.expertMode.assign(1, field[0] == 1 ? 'Y' : 'N');
}

void WriteTimeUsedToday(std::span<uint8_t> field) {
  // Summed in 32 bits so the whole total reaches the checked store: adjustment -5, 20 used earlier
  // and a 30-minute call give 45 at log-off, otherwise 15.
  int32_t minutes = int32_t{ds.timeAdjust} + ds.timeUsedToday;
  if (ds.logOffRequested != 0) minutes += ds.minutesUsed;
  PutInt16Checked(field, minutes);
}

void WriteExpiryDay(std::span<uint8_t> field) {
  PutInt16(field, static_cast<int16_t>(DayNumberOfYymmdd(ds.expirationDate)));
}

void ReadAlias(std::span<const uint8_t> field) {
  ds.alias = field[0] == kAliasOff ? std::string() : FieldTextNulAsBlank(field.subspan(1));
}

void WriteAlias(std::span<uint8_t> field) {
  // The switch is taken from the record being written, not from ds.alias, which is empty when the
  // alias is off.
  if (field[0] == kAliasOff) return;
  PutText(field.subspan(1), ds.alias);
}

}  // namespace door::userssys
