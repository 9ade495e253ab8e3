#include "fetch/fetch_progress.h"

#include <cstdio>

#include "os/clock.h"
#include "os/error_terminal.h"
#include "os/std_streams.h"

namespace {

constexpr std::int64_t EveryMs = 200;

std::string Size(double bytes) {
  char text[32];
  if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%.0f KB", bytes / 1024);
  else std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024 * 1024));
  return text;
}

}  // namespace

std::string FetchProgressLine(const std::string& group, std::uint64_t articles, std::uint64_t bytes,
                              std::uint64_t wire_bytes, std::int64_t elapsed_ms, int columns) {
  std::string line = "qwkfetch: ";
  for (char ch : group) line += (static_cast<unsigned char>(ch) >= 32 && ch != 127) ? ch : '?';
  line += "  " + std::to_string(articles) + (articles == 1 ? " article  " : " articles  ") + Size(static_cast<double>(bytes));
  if (elapsed_ms > 0) line += "  " + Size(static_cast<double>(bytes) * 1000 / static_cast<double>(elapsed_ms)) + "/s";
  // Compressed: what the line carried beside what it stood for.
  if (wire_bytes > 0 && wire_bytes < bytes) line += "  (" + Size(static_cast<double>(wire_bytes)) + " on the line)";
  const std::size_t width = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  if (line.size() > width) line.resize(width);
  return line;
}

void ShowFetchProgress(FetchProgress& p, const std::string& group, std::uint64_t bytes, std::uint64_t wire_bytes) {
  const std::int64_t now = Clock.MonotonicMs();
  if (p.Shown < 0) {
    p.Shown = ErrorIsTerminal() ? 1 : 0;
    p.StartMs = now;
    p.LastMs = now - EveryMs;
  }
  ++p.Articles;
  p.Bytes += bytes;
  if (p.Shown == 0 || now - p.LastMs < EveryMs) return;
  p.LastMs = now;
  // Raw bytes: the carriage return and the erase to the end of the line
  // are meant for the terminal; the group name was made printable.
  std::string line(1, '\r');
  line += FetchProgressLine(group, p.Articles, p.Bytes, wire_bytes, now - p.StartMs, ErrorColumns());
  line += "\033[K";
  WriteAll(2, line);
}

void EndFetchProgress(FetchProgress& p) {
  if (p.Shown == 1) WriteAll(2, "\r\033[K");
  p = FetchProgress{};
}
