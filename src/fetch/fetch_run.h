#pragma once
// One run of qwkfetch over one connection: the listed groups, in list
// order, planned a stretch at a time (group_plan.h: GROUP of each, then
// GROUP and a listing of the numbers not done, each round pipelined;
// articles whose Message-ID the history holds are marked done unfetched,
// numbers not listed are gaps), then ARTICLE for the rest, pipelined as
// deep as the line needs (fetch_window.h) across the groups
// (article_stream.h).
// Articles go into spool files of up to BatchArticles articles or
// BatchBytes bytes; each file, once renamed, is followed by the state
// (fetch_state.h). Every answer is checked (answer_checks.h) before
// anything is marked done; a group whose answers do not check out, or
// whose connection fails, is named and passed over, and the next group is
// fetched on a new connection when the stream may be out of step (at most
// MaxReconnects a run). What came whole before is kept and counted.
#include <cstdint>
#include <string>
#include <vector>

#include "fetch/fetch_progress.h"
#include "fetch/fetch_state.h"
#include "fetch/fetch_window.h"
#include "fetch/range_listing.h"
#include "fetch/spool_writer.h"
#include "nntp/nntp_connection.h"
#include "nntp/nntp_settings.h"

constexpr long BatchArticles = 500;
constexpr long long BatchBytes = 16ll << 20;
// Numbers asked of OVER in one command, so that no reply grows without bound.
constexpr long OverSpan = 5000;
// New connections a run makes after a group's answers put the stream out of
// step; one more failure stops the run.
constexpr int MaxReconnects = 3;

struct GroupTally {
  std::string Name;
  long Stored = 0;
  bool Missing = false;  // 411 from the server
  // Its name or an answer did not check out: named on standard error, what
  // did not check out not marked done.
  bool PassedOver = false;
};

struct FetchRun {
  NntpSettings Settings;
  std::vector<std::string> Groups;  // in list order
  FetchState State;
  SpoolWriter Writer;
  std::vector<GroupTally> Tally;  // one a group, in list order
  // Written to the open spool file, waiting for its rename: group index,
  // number, and whether it was stored (else the history held it).
  struct Waiting {
    std::size_t Group;
    long Number;
    bool Stored;
  };
  std::vector<Waiting> Pending;
  std::string Scratch;  // one article in spool form
  FetchWindow Window;    // ARTICLE commands in flight, learnt from the line
  ListingVerb Listing = ListingVerb::HdrFirst;  // how the server lists a range
  FetchProgress Progress;  // the line on a terminal
  std::int64_t (*Now)() = nullptr;
};

// Locks the spool, loads the state, fetches every group and prints the
// summary line on standard output. The exit code: 0, or 1 when it could not
// fetch (the reason on standard error); a run stopped by the server keeps
// what it stored. Ends the run through EndRun for a failure before fetching.
int RunFetch(FetchRun& run);
// "Fetched 12 articles from 3 groups: a.b 10, c.d 2, e.f missing"; a group
// passed over: "g.h 3 passed over". With a failure, "fetching failed:
// REASON" when nothing was stored, else the counts and "; then fetching
// failed: REASON".
std::string FetchSummary(const std::vector<GroupTally>& tally, const std::string& failure = "");
