#include "fetch/number_ranges.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"

void AddNumbers(NumberRanges& set, long first, long last) {
  if (first < 1) first = 1;
  if (last < first) return;
  auto& r = set.Ranges;
  // The first range that ends at or after first - 1 (it may touch or overlap).
  auto at = std::lower_bound(r.begin(), r.end(), first - 1,
                             [](const std::pair<long, long>& range, long n) { return range.second < n; });
  auto end = at;
  while (end != r.end() && end->first <= last + 1) {
    first = std::min(first, end->first);
    last = std::max(last, end->second);
    ++end;
  }
  at = r.erase(at, end);
  r.insert(at, {first, last});
}

bool HasNumber(const NumberRanges& set, long n) {
  auto at = std::lower_bound(set.Ranges.begin(), set.Ranges.end(), n,
                             [](const std::pair<long, long>& range, long k) { return range.second < k; });
  return at != set.Ranges.end() && at->first <= n;
}

long HighestNumber(const NumberRanges& set) { return set.Ranges.empty() ? 0 : set.Ranges.back().second; }

long FirstMissingFrom(const NumberRanges& set, long from) {
  auto at = std::lower_bound(set.Ranges.begin(), set.Ranges.end(), from,
                             [](const std::pair<long, long>& range, long k) { return range.second < k; });
  return at != set.Ranges.end() && at->first <= from ? at->second + 1 : from;
}

std::string FormatRanges(const NumberRanges& set) {
  std::string out;
  for (const auto& [first, last] : set.Ranges) {
    if (!out.empty()) out += ',';
    out += std::to_string(first);
    if (last != first) out += '-' + std::to_string(last);
  }
  return out;
}

namespace {
constexpr long MaxNumber = 1L << 53;

bool ReadNumber(std::string_view text, long& n) {
  return WholeNumber(Trim(text), 0, MaxNumber, n);
}
}  // namespace

bool ParseRanges(std::string_view text, NumberRanges& set) {
  set = NumberRanges{};
  if (Trim(text).empty()) return true;
  for (;;) {
    std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    std::size_t dash = item.find('-');
    long first = 0, last = 0;
    if (!ReadNumber(item.substr(0, dash), first)) return false;
    if (dash == std::string_view::npos) last = first;
    else if (!ReadNumber(item.substr(dash + 1), last)) return false;
    AddNumbers(set, first, last);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}
