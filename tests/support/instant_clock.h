#pragma once
// A clock for runs under test: pauses and waits return at once, while the
// time they asked for still passes, so every wait loop of the program ends.
#include <cstdint>

// Puts the instant clock in place of Clock; its time starts at a fixed date.
void UseInstantClock();
// Milliseconds the run slept since UseInstantClock.
std::int64_t InstantClockSleptMs();
