#include "base/caller_activity.h"

#include "base/door_state.h"
#include "kivo/timing.h"
#include "support/dos_services.h"

namespace door {

void NoteCallerActivity() { ds.lastActivity = SteadySeconds(); }

int32_t SecondsSinceActivity(int32_t& stamp) {
  // The door's start, as the time accounting took it: the steady clock's
  // reading when the wall clock's minute of the start began, at or before
  // the start-up's own stamp. 0 before start-up.
  const int64_t startSecond = ds.doorStartSteadyMs / 1000;
  if (stamp < 1 || int64_t{stamp} < startSecond) stamp = SteadySeconds();
  return SecondsSinceStamp(stamp);
}

}  // namespace door
