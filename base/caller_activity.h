// The caller's idle time: how long since ds.lastActivity, the steady clock's
// second of the caller's last key (or of the door marking the caller active
// with NoteCallerActivity, kivo/timing.h).
#pragma once

#include <cstdint>

namespace door {

// Seconds from the activity stamp to now. A stamp that no reading of the
// steady clock during this call can have given is taken as now, and stored
// so: one unset (below 1), one ahead of the clock, and one from before the
// door's start (every call is stamped at start-up, after its start is
// taken). Such a stamp was written from another clock, most likely as a
// second of the day by a door written for older kits; when the caller was
// last active is then unknown, and the call is not ended for it: the idle
// time counts from this moment instead.
int32_t SecondsSinceActivity(int32_t& stamp);

}  // namespace door
