#include "support/instant_clock.h"

#include "os/clock.h"

namespace {
std::int64_t NowMs = 0;
std::int64_t SleptMs = 0;

// Every reading moves time on a little, so a loop that polls without
// sleeping still sees its limit pass.
LocalTime InstantNow() {
  NowMs += 10;
  std::int64_t ms = 12 * 3600 * 1000 + NowMs;  // 12:00 on 3 June 1995
  int day_ms = static_cast<int>(ms % (24 * 3600 * 1000));
  return {1995, 6, 3, day_ms / 3600000, day_ms / 60000 % 60, day_ms / 1000 % 60, day_ms / 10 % 100};
}

std::int64_t InstantMonotonicMs() { return ++NowMs; }

void InstantSleepMs(int milliseconds) {
  if (milliseconds <= 0) return;
  NowMs += milliseconds;
  SleptMs += milliseconds;
}
}  // namespace

void UseInstantClock() {
  NowMs = 0;
  SleptMs = 0;
  Clock = {InstantNow, InstantMonotonicMs, InstantSleepMs};
}

std::int64_t InstantClockSleptMs() { return SleptMs; }
