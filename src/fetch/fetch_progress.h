#pragma once
// The progress of a fetch on a terminal: one line on standard error,
// rewritten in place at most five times a second (group, articles and
// bytes so far, the rate), and wiped at the end. Nothing at all when
// standard error is not a terminal (a pipe, a file, cron).
#include <cstdint>
#include <string>

struct FetchProgress {
  int Shown = -1;  // -1: not decided yet; 0: no terminal; 1: a line is up
  std::int64_t StartMs = 0, LastMs = 0;
  std::uint64_t Articles = 0, Bytes = 0;
};

// The line itself, cut to columns - 1 so that it never wraps.
std::string FetchProgressLine(const std::string& group, std::uint64_t articles, std::uint64_t bytes,
                              std::uint64_t wire_bytes, std::int64_t elapsed_ms, int columns);
// One more article of bytes (wire_bytes: all read from the line so far).
void ShowFetchProgress(FetchProgress& p, const std::string& group, std::uint64_t bytes, std::uint64_t wire_bytes);
// Wipes the line, when one is up, so that what follows starts clean.
void EndFetchProgress(FetchProgress& p);
