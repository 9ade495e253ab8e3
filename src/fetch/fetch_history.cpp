#include "fetch/fetch_history.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/text.h"

bool InHistory(const FetchHistory& history, std::string_view id) {
  return history.StoredAt.find(std::string(id)) != history.StoredAt.end();
}

void AddToHistory(FetchHistory& history, std::string_view id, std::int64_t now) {
  history.StoredAt.try_emplace(std::string(id), now);
}

bool ParseHistory(std::string_view text, FetchHistory& history, std::string& fault) {
  history = FetchHistory{};
  int number = 0;
  while (!text.empty()) {
    ++number;
    std::string_view line = TakeLine(text);
    std::size_t tab = line.find('\t');
    if (number == 1 && line.substr(0, 6) == "#last\t") {
      history.LastSpoolFile = line.substr(6);
      continue;
    }
    std::int64_t when = 0;
    const char* stamp = line.data() + (tab == std::string_view::npos ? line.size() : tab + 1);
    auto [stop, ec] = std::from_chars(stamp, line.data() + line.size(), when);
    if (tab == 0 || tab == std::string_view::npos || ec != std::errc() || stop != line.data() + line.size() ||
        stamp == stop) {
      fault = "line " + std::to_string(number) + ": not \"<message-id> TAB seconds\"";
      return false;
    }
    AddToHistory(history, line.substr(0, tab), when);
  }
  return true;
}

std::string FormatHistory(const FetchHistory& history, std::int64_t now) {
  std::vector<std::pair<std::int64_t, const std::string*>> kept;
  kept.reserve(history.StoredAt.size());
  for (const auto& [id, when] : history.StoredAt)
    if (when > now - HistoryKeepSeconds) kept.emplace_back(when, &id);
  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : *a.second < *b.second; });
  std::string out;
  if (!history.LastSpoolFile.empty()) out += "#last\t" + history.LastSpoolFile + "\n";
  for (const auto& [when, id] : kept) {
    out += *id;
    out += '\t';
    out += std::to_string(when);
    out += '\n';
  }
  return out;
}
