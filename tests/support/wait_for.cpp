/*
 * Polls a condition against the steady clock, which wall-clock changes do not move, and strips
 * line ends from a file's tail.
 */
#include "support/wait_for.h"

#include <chrono>
#include <thread>

#include "support/scratch.h"

bool WaitFor(const std::function<bool()>& holds, int deadline_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  while (!holds()) {
    // Tested after holds(), so a deadline of 0 still gets one try.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string ReadTrimmed(const std::string& path) {
  std::string text = ReadFileBytes(path);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}
