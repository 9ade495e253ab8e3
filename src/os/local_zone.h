#pragma once
// The offset of local time from UTC at a given local date and time, as the
// system's time zone (TZ) has it on that day.
#include "os/clock.h"

// Minutes east of UTC; 0 when the system cannot tell.
int UtcOffsetMinutes(const LocalTime& when);
