#include <string>
#include <string_view>

#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "support/dos_services.h"

namespace door {

void SetPortFromName(std::string_view name) {
  // Compared as a plain value, never stored first: a silly number such as
  // COM99999 is simply not a usable port.
  const double port = NumericValue(name.size() > 3 ? name.substr(3) : std::string_view{});
  if (port >= 1 && port <= 15) {
    ds.comPort = static_cast<int16_t>(port);
    return;
  }
  ds.comPort = 0;
  ds.localMode = 1;
  ds.connectSpeed = "LOCAL";
}

void SetLoginMinuteFromTime() {
  const std::string_view time = ds.loginTime;
  const size_t n = time.size() < 2 ? time.size() : 2;
  const int hours = NumericValue16(time.substr(0, n));
  const int minutes = NumericValue16(time.substr(time.size() - n));
  ds.loginMinute = static_cast<int16_t>(hours * 60 + minutes);
}

void SetLoginTimeToNow() {
  ds.loginTime = TimeText().substr(0, 5);
  SetLoginMinuteFromTime();
}

}  // namespace door
