#pragma once
// The clock of the program: local date and time, a monotonic millisecond
// count and sleeping. Tests replace the functions of Clock to run waits and
// pauses without waiting.
#include <cstdint>

struct LocalTime {
  int Year, Month, Day;
  int Hour, Minute, Second, Hundredths;
};

struct ClockSource {
  LocalTime (*Now)();
  std::int64_t (*MonotonicMs)();
  void (*SleepMs)(int milliseconds);
};

extern ClockSource Clock;

LocalTime SystemNow();
std::int64_t SystemMonotonicMs();
void SystemSleepMs(int milliseconds);
// Puts the real clock back in place.
void UseSystemClock();
