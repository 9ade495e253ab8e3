// The window of ARTICLE commands on lines of several shapes: a model line
// delivers what the window lets through each round trip (at most its rate
// allows), article by article; the window must come to hold the line's
// round trip twice over within a few round trips, and never pass its
// bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "fetch/fetch_window.h"
#include "nntp/nntp_connection.h"

namespace {

struct Line {
  const char* name;
  int round_trip_ms;
  double bytes_per_ms;
  std::size_t article;  // bytes
};

// Runs the model for trips round trips; the bytes in flight after each.
std::vector<std::size_t> RunLine(const Line& line, int trips) {
  FetchWindow w;
  std::vector<std::size_t> after;
  std::int64_t now = 0;
  FetchWindowRoundTrip(w, line.round_trip_ms);
  for (int t = 0; t < trips; ++t) {
    // In flight this trip: the window's commands, as many as the line's rate lets through.
    double in_flight = static_cast<double>(FetchWindowCommands(w) * line.article);
    double carried = std::min(in_flight, line.bytes_per_ms * std::max(line.round_trip_ms, 1));
    int articles = std::max(1, static_cast<int>(carried / static_cast<double>(line.article)));
    for (int a = 0; a < articles; ++a)
      FetchWindowArrived(w, now + static_cast<std::int64_t>(a) * std::max(line.round_trip_ms, 1) / articles, line.article);
    now += std::max(line.round_trip_ms, 1);
    after.push_back(FetchWindowCommands(w) * line.article);
  }
  return after;
}

}  // namespace

TEST(FetchWindow, GrowsToTwiceTheLineWithinBoundsAndNeverShrinks) {
  const std::vector<Line> lines = {
      {"50 ms, 20 Mbit/s", 50, 2500, 2300},
      {"100 ms, 100 Mbit/s", 100, 12500, 2300},
      {"200 ms, 1 Gbit/s: over the bounds", 200, 125000, 2300},
      {"loopback", 0, 1e6, 2300},
      {"a slow line", 300, 12, 4096},
  };
  for (const Line& line : lines) {
    std::vector<std::size_t> after = RunLine(line, 40);
    const double one_trip = line.bytes_per_ms * std::max(line.round_trip_ms, 1);
    // Twice the round trip, within the bounds of bytes and of commands.
    const double wanted = std::min(std::clamp(2 * one_trip, static_cast<double>(FetchWindowMinBytes),
                                              static_cast<double>(FetchWindowMaxBytes)),
                                   static_cast<double>(NntpPipelineWindow * line.article));
    // The last samples: within a tenth of the aim (the samples are whole articles).
    EXPECT_GE(static_cast<double>(after.back()), wanted * 0.9) << line.name;
    EXPECT_LE(after.back(), std::min(FetchWindowMaxBytes, NntpPipelineWindow * line.article)) << line.name;
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end())) << line.name;
    // Doubling each round trip: the aim is reached well within 40.
    std::size_t reached = static_cast<std::size_t>(std::find_if(after.begin(), after.end(), [&](std::size_t b) {
                            return static_cast<double>(b) >= wanted * 0.9;
                          }) - after.begin());
    EXPECT_LE(reached, 12u) << line.name;
  }
}

TEST(FetchWindow, CommandsFollowTheArticlesSizeWithinThePipelineBound) {
  FetchWindow w;
  EXPECT_EQ(FetchWindowCommands(w), FetchWindowMinBytes / 4096);  // the first guess of a size
  for (int i = 0; i < 200; ++i) FetchWindowArrived(w, i, 100);  // tiny articles, no round trip known
  EXPECT_EQ(w.Bytes, FetchWindowMinBytes);
  EXPECT_EQ(FetchWindowCommands(w), static_cast<std::size_t>(NntpPipelineWindow));
  for (int i = 0; i < 400; ++i) FetchWindowArrived(w, i, 8u << 20);  // huge ones
  EXPECT_EQ(FetchWindowCommands(w), 1u);
}
