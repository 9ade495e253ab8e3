#include "fetch/fetch_window.h"

#include <algorithm>

#include "nntp/nntp_connection.h"

std::size_t FetchWindowCommands(const FetchWindow& w) {
  double commands = static_cast<double>(w.Bytes) / std::max(w.ArticleBytes, 1.0);
  return std::clamp<std::size_t>(static_cast<std::size_t>(commands), 1, NntpPipelineWindow);
}

void FetchWindowRoundTrip(FetchWindow& w, std::int64_t ms) {
  // A clock of milliseconds: a loopback round trip reads as 0.
  ms = std::max<std::int64_t>(ms, 1);
  if (w.RoundTripMs == 0 || ms < w.RoundTripMs) w.RoundTripMs = ms;
}

void FetchWindowArrived(FetchWindow& w, std::int64_t now_ms, std::size_t bytes) {
  w.ArticleBytes += (static_cast<double>(bytes) - w.ArticleBytes) / 16;
  if (w.RoundTripMs == 0) return;
  if (w.SampleStartMs < 0 || now_ms < w.SampleStartMs) {
    w.SampleStartMs = now_ms;
    w.SampleBytes = 0;
    return;
  }
  w.SampleBytes += bytes;
  const std::int64_t spent = now_ms - w.SampleStartMs;
  if (spent < w.RoundTripMs) return;
  // The bytes of one round trip at the rate just seen.
  double per_trip = static_cast<double>(w.SampleBytes) * static_cast<double>(w.RoundTripMs) / static_cast<double>(spent);
  std::size_t wanted = static_cast<std::size_t>(std::min(2 * per_trip, static_cast<double>(FetchWindowMaxBytes)));
  w.Bytes = std::clamp(std::max(w.Bytes, wanted), FetchWindowMinBytes, FetchWindowMaxBytes);
  w.SampleStartMs = now_ms;
  w.SampleBytes = 0;
}
