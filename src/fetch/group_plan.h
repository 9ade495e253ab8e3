#pragma once
// The groups ahead, planned in two round trips for all of them instead of
// two a group: the GROUP of each, pipelined; then, for each whose numbers
// not done fit one listing, GROUP and that listing again (the server lists
// the group selected), all pipelined. What the listings say is taken
// (wanted_numbers.h) into a copy of each group's state, which becomes the
// group's own only when every reply of both rounds checked out: bytes no
// command asked for show up as the answer to the next command, and then
// nothing planned is marked.
#include <cstddef>
#include <vector>

#include "fetch/fetch_run.h"
#include "fetch/number_ranges.h"
#include "fetch/wanted_numbers.h"
#include "nntp/nntp_connection.h"

// Groups asked at once, and the numbers their listings may span together:
// a bound on the listings and wanted numbers held at a time.
constexpr std::size_t PlanAheadGroups = 100;
constexpr long PlanAheadNumbers = 20000;

struct GroupPlan {
  std::size_t Group = 0;
  // Listed and fetched a step at a time when its turn comes: its numbers
  // not done need more than one listing, or the server lists a range by
  // no one command, or it refused the command it was asked.
  bool OneByOne = false;
  bool Listed = false;  // asked for its listing with the others
  long From = 0, To = 0;  // the range listed
  NumberRanges Done;
  std::vector<WantedArticle> Wanted;
};

// Plans the groups from first on: names that are none, groups the server
// lacks or whose answers did not check out (each named and tallied), and
// empty groups get no plan. Returns the index after the last group taken
// in. Throws GroupFault, its Group set, when the stream is out of step
// (a failure of the connection included): nothing of the plans is marked.
std::size_t PlanGroups(NntpConnection& c, FetchRun& run, std::size_t first, std::vector<GroupPlan>& plans);
