#pragma once
// Waiting for another process: a condition polled until a deadline, and the
// small files a child writes when it reaches a point (its pid, its exit code,
// the terminal's modes).
#include <functional>
#include <string>

// Polls every 20 ms until holds() is true or deadline_ms passed; whether it held.
bool WaitFor(const std::function<bool()>& holds, int deadline_ms);
// The file's text without the line ends at its end; "" when it cannot be read.
std::string ReadTrimmed(const std::string& path);
