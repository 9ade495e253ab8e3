#include "fetch/wanted_numbers.h"

#include <algorithm>

#include "fetch/fetch_history.h"
#include "fetch/fetch_store.h"
#include "fetch/group_fault.h"
#include "fetch/range_listing.h"
#include "nntp/nntp_secret.h"

namespace {
std::size_t MaxWanted(const FetchRun& run) { return static_cast<std::size_t>(std::max(0L, run.Settings.MaxPerGroup)); }
}  // namespace

long MarkFromGroupAnswer(FetchRun& run, std::size_t group, const GroupNumbers& numbers, bool first,
                         NumberRanges& done) {
  const long low = numbers.Low, high = numbers.High;
  if (!first && HighestNumber(done) > high) {
    FetchWarn(run.Groups[group] + ": the server's numbers went down (highest " + std::to_string(high) + ", " +
              std::to_string(HighestNumber(done)) +
              " done): renumbered, fetched anew, the history keeps out doubles");
    done = NumberRanges{};
    first = true;
  }
  if (first) AddNumbers(done, 1, high - std::max(0L, run.Settings.FirstFetch));
  AddNumbers(done, 1, low - 1);  // gone from the server
  return FirstMissingFrom(done, std::max(low, 1L));
}

long TakeListedNumbers(const NntpConnection& c, FetchRun& run, std::size_t group, NumberRanges& done,
                       const std::vector<OverEntry>& entries, long from, long to, std::vector<WantedArticle>& wanted,
                       std::unordered_set<std::string>& asked) {
  const std::size_t max = MaxWanted(run);
  long next = from;  // numbers below it are dealt with
  long last_taken = to;
  for (const OverEntry& e : entries) {
    if (wanted.size() >= max) break;
    AddNumbers(done, next, e.Number - 1);  // not listed: gone from the server
    next = e.Number + 1;
    if (HasNumber(done, e.Number)) continue;
    if (e.Placeholder || (!e.Id.empty() && (InHistory(run.State.History, e.Id) || asked.count(e.Id))))
      AddNumber(done, e.Number);
    else if (e.Bytes > run.Settings.MaxArticleSize)
      PassOverOversize(c, run, group, done, e.Number, e.Id, e.Bytes);
    else {
      wanted.push_back({e.Number, e.Id});
      if (!e.Id.empty()) asked.insert(e.Id);
    }
    if (wanted.size() == max) last_taken = e.Number;
  }
  AddNumbers(done, next, last_taken);
  return last_taken + 1;
}

std::vector<WantedArticle> ChooseNumbers(NntpConnection& c, FetchRun& run, std::size_t group, long from, long high) {
  std::vector<WantedArticle> wanted;
  std::unordered_set<std::string> asked;  // the history is up to date: nothing else is in flight
  std::vector<OverEntry> entries;
  const std::size_t max = MaxWanted(run);
  std::string block;
  bool over = true;
  while (from <= high && wanted.size() < max) {
    NumberRanges& done = DoneOf(run, group);
    from = FirstMissingFrom(done, from);
    if (from > high) break;
    const long to = std::min(high, from + OverSpan - 1);
    const int listed = over ? ListRange(c, run.Listing, from, to, block) : 0;
    if (listed == 224) {
      if (NntpUnaskedBytes(c)) throw GroupFault{"the server sent more after the overview than was asked for", true};
      // The whole block is checked before a number of it is marked.
      if (std::string fault = CheckOverBlock(block, from, to, entries); !fault.empty())
        throw GroupFault{NntpMasked(fault, c.Secret)};
      from = TakeListedNumbers(c, run, group, done, entries, from, to, wanted, asked);
      continue;
    }
    if (listed == 423) {  // no article in the range
      AddNumbers(done, from, to);
      from = to + 1;
      continue;
    }
    // No listing of any kind on this server: every number not done is asked for.
    over = false;
    for (long n = from; n <= to && wanted.size() < max; ++n)
      if (!HasNumber(done, n)) wanted.push_back({n, ""});
    from = to + 1;
  }
  return wanted;
}
