/*
 * Replaces the program's Clock with functions that read and advance TestClock.
 */
#include "support/stepping_clock.h"

SteppingClock TestClock;

namespace {
LocalTime Now() {
  // A DayMs of 45296780 gives 12:34:56 and 78 hundredths; the remainder wraps the time at midnight
  // while the date stays the same.
  std::int64_t ms = TestClock.DayMs % 86400000;
  return {1995, 6, 2, static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms / 10 % 100)};
}
std::int64_t Monotonic() { return TestClock.Monotonic; }
void Sleep(int ms) {
  TestClock.DayMs += ms;
  TestClock.Monotonic += ms;
  TestClock.SleptMs += ms;
  ++TestClock.Sleeps;
  if (TestClock.OnSleep) TestClock.OnSleep();
}
}  // namespace

void UseSteppingClock(std::int64_t day_ms) {
  TestClock = SteppingClock{};
  TestClock.DayMs = day_ms;
  Clock = {Now, Monotonic, Sleep};
}
