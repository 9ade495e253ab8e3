#include "fetch/fetch_run.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/run_end.h"
#include "base/text.h"
#include "os/clock.h"
#include "os/std_streams.h"
#include "fetch/answer_checks.h"
#include "fetch/article_stream.h"
#include "fetch/fetch_store.h"
#include "fetch/group_fault.h"
#include "fetch/group_plan.h"
#include "fetch/spool_lock.h"
#include "fetch/wanted_numbers.h"
#include "nntp/nntp_secret.h"

namespace {

// A group listed and fetched a step at a time: GROUP, each listing
// answered before the next is asked (with the fall-backs), then its
// articles. Throws GroupFault naming the group.
void FetchOneByOne(NntpConnection& c, FetchRun& run, std::size_t group) {
  const std::string& name = run.Groups[group];
  try {
    NntpReply r = NntpCommand(c, "GROUP " + name);
    if (r.Code == 411) {
      TallyMissingGroup(run, group);
      return;
    }
    // Bytes left behind a failing answer show it was not GROUP's.
    if (r.Code != 211) throw GroupFault{"GROUP: " + NntpQuoted(c, r.Text), r.Code < 400 || NntpUnaskedBytes(c)};
    GroupNumbers numbers;
    if (std::string fault = CheckGroupReply(NntpMasked(r.Text, c.Secret), name, numbers); !fault.empty())
      throw GroupFault{fault, NntpUnaskedBytes(c)};
    // A block after GROUP's one line would be read as the replies to come.
    if (NntpUnaskedBytes(c)) throw GroupFault{"the server sent more after GROUP than its one line", true};
    if (numbers.Count == 0) return;  // empty: nothing to fetch, nothing marked
    const bool first = FindNewsrcGroup(run.State.News, name) == nullptr;
    const long from = MarkFromGroupAnswer(run, group, numbers, first, DoneOf(run, group));
    StreamArticles(c, run, {{group, false, ChooseNumbers(c, run, group, from, numbers.High)}});
  } catch (GroupFault& f) {
    if (f.Group == NoGroup) f.Group = group;
    throw;
  } catch (const NntpFailure& f) {
    throw GroupFault{f.Reason, true, group};
  }
}

// The planned groups' articles, in one stream across the groups listed
// at once; a group to be fetched one step at a time waits for the stream
// before it to end.
void FetchPlanned(NntpConnection& c, FetchRun& run, std::vector<GroupPlan>& plans) {
  std::vector<GroupArticles> stream;
  for (GroupPlan& p : plans) {
    if (!p.OneByOne) {
      if (!p.Wanted.empty()) stream.push_back({p.Group, true, std::move(p.Wanted)});
      continue;
    }
    StreamArticles(c, run, stream);
    stream.clear();
    FetchOneByOne(c, run, p.Group);
  }
  StreamArticles(c, run, stream);
}

// Every listed group, planned a stretch at a time (group_plan.h). A group
// whose name or answers do not check out is named and passed over; after
// one that may have put the stream out of step, a new connection, and the
// groups not yet fetched are planned again. A failure to reconnect, or one
// reconnection too many, ends the loop with NntpFailure.
void FetchGroups(NntpConnection& c, FetchRun& run) {
  int reconnects = 0;
  bool fresh_connection_needed = false;
  std::vector<GroupPlan> plans;
  for (std::size_t next = 0; next < run.Groups.size();) {
    if (fresh_connection_needed) {
      if (++reconnects > MaxReconnects)
        throw NntpFailure{"the server's answers went wrong " + std::to_string(reconnects) +
                          " times: the run stops before " + run.Groups[next]};
      NntpClose(c);
      // COMPRESS and the window anew on the new connection.
      NntpOpen(c, run.Settings);
      run.Window = FetchWindow{};
      fresh_connection_needed = false;
    }
    bool planned = false;
    try {
      const std::size_t end = PlanGroups(c, run, next, plans);
      planned = true;
      FetchPlanned(c, run, plans);
      next = end;
    } catch (const GroupFault& f) {
      const std::size_t blamed = f.Group == NoGroup ? next : f.Group;
      PassGroupOver(run, blamed, f.Reason);
      fresh_connection_needed = f.OutOfStep || !c.Pending.empty();
      if (fresh_connection_needed) c.Broken = true;  // no QUIT into a stream out of step
      // Those before it are fetched; a fault while planning marked nothing,
      // and the groups are planned again but the one passed over.
      if (planned) next = blamed + 1;
    }
  }
}
}  // namespace

std::string FetchSummary(const std::vector<GroupTally>& tally, const std::string& failure) {
  long total = 0;
  for (const GroupTally& g : tally) total += g.Stored;
  // A failed fetch is not summed up as one that found nothing new.
  if (!failure.empty() && total == 0) return "fetching failed: " + failure;
  std::string line = "Fetched " + Counted(static_cast<std::uint64_t>(total), "article", "articles") + " from " +
                     Counted(tally.size(), "group", "groups");
  for (std::size_t i = 0; i < tally.size(); ++i) {
    line += i == 0 ? ": " : ", ";
    line += tally[i].Name + " " + (tally[i].Missing ? "missing" : std::to_string(tally[i].Stored));
    if (tally[i].PassedOver) line += " passed over";
  }
  if (!failure.empty()) line += "; then fetching failed: " + failure;
  return line;
}

int RunFetch(FetchRun& run) {
  if (!run.Now) run.Now = Clock.UnixSeconds;
  const std::string dir = run.State.SpoolDir;  // a copy: loading the state clears it
  FileLock lock;
  LockSpool(dir, lock);
  try {
    RemoveSpoolLeftovers(dir);
    LoadFetchState(run.State, dir, run.Now());
  } catch (const RunEnded&) {
    UnlockFile(lock);
    throw;
  }
  run.Writer = SpoolWriter{};
  run.Writer.Dir = dir;
  // Names go on after the last one ever given, not only after those still
  // there: the round removes the files of a packet that was taken, and a
  // name given again would hide its file from the history's catch-up.
  run.Writer.LastName = run.State.History.LastSpoolFile;
  run.Tally.clear();
  run.Window = FetchWindow{};
  run.Listing = ListingVerb::HdrFirst;
  for (const std::string& g : run.Groups) run.Tally.push_back({g, 0, false, false});

  int exit_code = 0;
  std::string failure;  // why the fetch failed, for the summary
  NntpConnection c;
  try {
    NntpOpen(c, run.Settings);
    try {
      FetchGroups(c, run);
    } catch (const NntpFailure& f) {
      FetchWarn(f.Reason + " (what came whole before is kept)");
      failure = f.Reason;
      exit_code = 1;
    }
    CommitSpoolFile(run);
  } catch (const NntpFailure& f) {
    FetchWarn(f.Reason);
    failure = f.Reason;
    exit_code = 1;
  } catch (const StoreFailure& f) {
    AbandonSpoolFile(run.Writer);
    FetchWarn(f.Reason);
    failure = f.Reason;
    exit_code = 1;
  }
  NntpClose(c);
  EndFetchProgress(run.Progress);
  const bool all_missing =
      !run.Tally.empty() && std::all_of(run.Tally.begin(), run.Tally.end(), [](const GroupTally& t) { return t.Missing; });
  if (std::any_of(run.Tally.begin(), run.Tally.end(), [](const GroupTally& t) { return t.PassedOver; })) exit_code = 1;
  if (exit_code == 0 && all_missing) {
    failure = "none of the listed groups is on " + run.Settings.Server;
    FetchWarn(failure);
    exit_code = 1;
  }
  WritePlainStdout(FetchSummary(run.Tally, failure) + "\n");
  UnlockFile(lock);
  return exit_code;
}
