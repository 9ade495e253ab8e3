#pragma once
// A clock for tests that moves only when the program sleeps: SleepMs adds
// its milliseconds to the time of day and the monotonic count, and calls
// OnSleep (when set) so a test can look at the program in mid-wait.
#include <cstdint>

#include "os/clock.h"

struct SteppingClock {
  std::int64_t DayMs = 12 * 3600000;  // noon
  std::int64_t Monotonic = 1000000;
  std::int64_t SleptMs = 0;
  int Sleeps = 0;
  void (*OnSleep)() = nullptr;
};

extern SteppingClock TestClock;

// Installs the stepping clock with the given time of day (Clock is replaced).
void UseSteppingClock(std::int64_t day_ms);
