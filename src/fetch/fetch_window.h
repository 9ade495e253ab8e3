#pragma once
// How many ARTICLE commands to keep in flight: enough for the bytes the
// line carries in one round trip, twice over, so that the line never idles
// waiting for a command. Learnt while fetching, as TCP learns its window:
// the bytes that came in the last round trip, doubled, until the line is
// full; bounded by FetchWindowMaxBytes and by NntpPipelineWindow commands.
// The replies in flight wait in the kernel's socket buffers and the
// server's, never in ours, so a wider window costs no memory here.
#include <cstddef>
#include <cstdint>

// The start: what a line of 40 Mbit/s carries in 100 ms, twice; a
// slower line never waits for a command, a faster one is met within a few
// round trips. It costs the server some queued commands, nothing here.
constexpr std::size_t FetchWindowMinBytes = 1024 * 1024;
constexpr std::size_t FetchWindowMaxBytes = 16u << 20;

struct FetchWindow {
  std::int64_t RoundTripMs = 0;     // the shortest seen, 0 before the first
  double ArticleBytes = 4096;       // a running mean of the articles' size
  std::size_t Bytes = FetchWindowMinBytes;  // to keep in flight
  std::int64_t SampleStartMs = -1;  // the round trip being measured
  std::uint64_t SampleBytes = 0;    // what came in it so far
};

// The commands to keep outstanding now: at least 1.
std::size_t FetchWindowCommands(const FetchWindow& w);
// A command sent with nothing in flight was answered after ms.
void FetchWindowRoundTrip(FetchWindow& w, std::int64_t ms);
// An answer of bytes (status line and block) arrived at now_ms.
void FetchWindowArrived(FetchWindow& w, std::int64_t now_ms, std::size_t bytes);
