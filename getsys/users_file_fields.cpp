#include <cstdint>
#include <span>
#include <string>

#include "base/door_state.h"
#include "getsys/users_file_table.h"

namespace door::usersfile {

void ReadLastCallDate(std::span<const uint8_t> field) {
  const std::string yymmdd = rec::Trimmed(field);
  if (yymmdd.size() != 6) {
    ds.lastCallDate = yymmdd;
    return;
  }
  ds.lastCallDate = yymmdd.substr(2, 2) + "-" + yymmdd.substr(4, 2) + "-" + yymmdd.substr(0, 2);
}

// The last two characters, the first two, then characters 4-5: mm-dd-yy
// back to yymmdd. Any other text goes back as it stands.
void WriteLastCallDate(std::span<uint8_t> field) {
  const std::string& date = ds.lastCallDate;
  if (date.size() != 8) {
    PutText(field, date);
    return;
  }
  PutText(field, date.substr(6, 2) + date.substr(0, 2) + date.substr(3, 2));
}

}  // namespace door::usersfile
