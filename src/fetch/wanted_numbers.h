#pragma once
// Which numbers of a group to fetch, from what a listing of a range said.
// Those the history holds (a cross-post stored from another group), the
// server's placeholders and the numbers not listed (gone) are marked done
// instead; an article over max-article-size is named and not fetched. At
// most max-per-group are taken, oldest first.
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "fetch/answer_checks.h"
#include "fetch/fetch_run.h"
#include "fetch/number_ranges.h"
#include "nntp/nntp_connection.h"

struct WantedArticle {
  long Number = 0;
  std::string Id;  // "" when the listing gave none
};

// Marks into done what GROUP's answer shows needs no fetching: on a first
// fetch (first) all but the newest first-fetch, and what lies below the
// low number; numbers done above the high one mean the server renumbered
// the group: named, and done starts anew as on a first fetch. Returns the
// first number not done from the low one on (above high: nothing to list).
long MarkFromGroupAnswer(FetchRun& run, std::size_t group, const GroupNumbers& numbers, bool first,
                         NumberRanges& done);

// From the checked entries of the listing of [from, to]: appends to wanted
// and marks into done. asked holds the Message-IDs wanted already in this
// stretch of the run, not yet in the history: one listed again (a
// cross-post listed in two groups) is marked done, fetched once. Returns
// the first number not dealt with: to + 1 unless wanted filled up.
long TakeListedNumbers(const NntpConnection& c, FetchRun& run, std::size_t group, NumberRanges& done,
                       const std::vector<OverEntry>& entries, long from, long to, std::vector<WantedArticle>& wanted,
                       std::unordered_set<std::string>& asked);

// The numbers of [from, high] to fetch, listed range by range (OverSpan
// numbers a command) with the run's listing verb and its fall-backs, each
// range answered before the next is asked; marks into the group's state on
// the way. Throws GroupFault on an answer that does not check out.
std::vector<WantedArticle> ChooseNumbers(NntpConnection& c, FetchRun& run, std::size_t group, long from, long high);
