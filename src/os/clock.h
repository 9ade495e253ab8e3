#pragma once
// The one clock of the suite: local date and time, Unix time (seconds since
// 1970, UTC), a monotonic millisecond count and sleeping. Tests replace the
// functions of Clock to run waits and pauses without waiting; deadlines of
// the network (net_socket) read SystemMonotonicMs itself, as they must pass
// in real time whatever a test did to Clock.
#include <cstdint>

struct LocalTime {
  int Year, Month, Day;
  int Hour, Minute, Second, Hundredths;
};

std::int64_t SystemUnixSeconds();

struct ClockSource {
  LocalTime (*Now)();
  std::int64_t (*MonotonicMs)();
  void (*SleepMs)(int milliseconds);
  std::int64_t (*UnixSeconds)() = SystemUnixSeconds;
};

// Process-wide so that a test can replace it for everything at once.
extern ClockSource Clock;

LocalTime SystemNow();
std::int64_t SystemMonotonicMs();
void SystemSleepMs(int milliseconds);
// Puts the real clock back in place.
void UseSystemClock();
