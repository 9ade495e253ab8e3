#include <gtest/gtest.h>

#include <ctime>

#include "os/clock.h"

// The pauses of the file layer rest on this sleep: it must give the processor
// away for the time asked, not spin on the clock.
TEST(SystemClock, SleepWaitsWithoutSpinning) {
  std::clock_t cpu_before = std::clock();
  std::int64_t before = SystemMonotonicMs();
  SystemSleepMs(120);
  std::int64_t waited = SystemMonotonicMs() - before;
  double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_before) / CLOCKS_PER_SEC;
  EXPECT_GE(waited, 120);
  EXPECT_LT(cpu_ms, 60.0);
}

// Unix time agrees with the C library's, and a test's clock of the three
// older readings keeps the real Unix time rather than a null reading.
TEST(SystemClock, UnixSecondsAreTheSystemsAndSurviveAReplacedClock) {
  std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  std::int64_t now = Clock.UnixSeconds();
  EXPECT_GE(now, before);
  EXPECT_LE(now, static_cast<std::int64_t>(std::time(nullptr)));
  Clock = {SystemNow, SystemMonotonicMs, SystemSleepMs};
  ASSERT_NE(Clock.UnixSeconds, nullptr);
  EXPECT_GE(Clock.UnixSeconds(), before);
  UseSystemClock();
}
