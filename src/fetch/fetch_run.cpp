#include "fetch/fetch_run.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/run_end.h"
#include "base/text.h"
#include "os/clock.h"
#include "os/std_streams.h"
#include "fetch/answer_checks.h"
#include "fetch/fetch_store.h"
#include "fetch/group_fault.h"
#include "fetch/spool_article.h"
#include "fetch/placeholder_id.h"
#include "fetch/range_listing.h"
#include "fetch/spool_lock.h"
#include "nntp/nntp_secret.h"
#include "os/clock.h"
#include "os/error_terminal.h"

namespace {
// A number to ask for, with what the overview said of it.
struct Wanted {
  long Number = 0;
  std::string Id;  // "" when unknown
};

// The numbers of [from, high] to fetch, at most max, oldest first; marks
// done on the way those the history holds and the gaps OVER shows.
std::vector<Wanted> ChooseNumbers(NntpConnection& c, FetchRun& run, std::size_t group, long from, long high) {
  std::vector<Wanted> wanted;
  std::vector<OverEntry> entries;
  const std::size_t max = static_cast<std::size_t>(std::max(0L, run.Settings.MaxPerGroup));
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
      long next = from;  // numbers below it are dealt with
      long last_taken = to;
      for (const OverEntry& e : entries) {
        if (wanted.size() >= max) break;
        AddNumbers(done, next, e.Number - 1);  // not listed: gone from the server
        next = e.Number + 1;
        if (HasNumber(done, e.Number)) continue;
        if (e.Placeholder || (!e.Id.empty() && InHistory(run.State.History, e.Id))) AddNumber(done, e.Number);
        else if (e.Bytes > run.Settings.MaxArticleSize) PassOverOversize(c, run, group, e.Number, e.Id, e.Bytes);
        else wanted.push_back({e.Number, e.Id});
        if (wanted.size() == max) last_taken = e.Number;
      }
      AddNumbers(done, next, last_taken);
      from = last_taken + 1;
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

void FetchNumbers(NntpConnection& c, FetchRun& run, std::size_t group, const std::vector<Wanted>& wanted) {
  std::string text;
  std::size_t sent = 0, read = 0;
  const std::size_t max_size = static_cast<std::size_t>(run.Settings.MaxArticleSize);
  std::int64_t idle_send_ms = -1;  // when a command went out with none in flight
  while (read < wanted.size()) {
    // Topped up once a quarter of the window came back: one packet of
    // commands, not one per article.
    const std::size_t window = FetchWindowCommands(run.Window);
    if (sent == read) idle_send_ms = Clock.MonotonicMs();
    if (sent - read <= window - window / 4)
      while (sent < wanted.size() && sent - read < window)
        NntpSend(c, "ARTICLE " + std::to_string(wanted[sent++].Number));
    // The next group's GROUP goes out behind the last ARTICLE: its answer
    // comes with this group's tail instead of a round trip after it. It is
    // asked for: the checks for unasked bytes wait until it is read.
    const std::size_t next = group + 1;
    if (sent == wanted.size() && run.GroupAhead != next && next < run.Groups.size() && IsGroupName(run.Groups[next])) {
      NntpSend(c, "GROUP " + run.Groups[next]);
      run.GroupAhead = next;
    }
    NntpReply r = NntpReadReply(c);
    if (idle_send_ms >= 0) FetchWindowRoundTrip(run.Window, Clock.MonotonicMs() - idle_send_ms);
    idle_send_ms = -1;
    r.Text = NntpMasked(r.Text, c.Secret);  // the checks quote it
    const Wanted& w = wanted[read++];
    if (r.Code == 220) {
      // A 220 for another article than asked: the replies are out of step.
      if (std::string fault = CheckArticleStatus(r.Text, w.Number, w.Id); !fault.empty()) throw GroupFault{fault, true};
      std::size_t size = NntpReadBlockUpTo(c, text, max_size);
      FetchWindowArrived(run.Window, Clock.MonotonicMs(), r.Text.size() + size);
      ShowFetchProgress(run.Progress, run.Groups[group], size, c.WireBytesIn);
      if (size > max_size) {
        PassOverOversize(c, run, group, w.Number, std::string(ArticleStatusId(r.Text)), static_cast<long long>(size));
        continue;
      }
      // A 220 without its text took the next reply for the article.
      if (!BeginsWithHeaderField(text))
        throw GroupFault{"the text of article " + std::to_string(w.Number) + " does not begin with a header: \"" +
                             NntpQuoted(c, text.substr(0, text.find('\n'))) + "\"",
                         true};
      StoreArticle(c, run, group, w.Number, text);
    } else if (r.Code == 423 || r.Code == 430) {
      AddNumber(DoneOf(run, group), w.Number);  // expired or cancelled since OVER
    } else {
      throw GroupFault{"ARTICLE " + std::to_string(w.Number) + ": " + NntpQuoted(c, r.Text), true};
    }
  }
  if (NntpUnaskedBytes(c)) throw GroupFault{"the server sent more after the last article than was asked for", true};
}

// A status line that may be the answer to GROUP name: 211 for that group,
// or a failure code.
bool AnswersGroup(const NntpReply& r, std::string_view name) {
  if (r.Code >= 400) return true;
  if (r.Code != 211) return false;
  std::string_view words = r.Text;
  for (int i = 0; i < 4 && words.find(' ') != std::string_view::npos; ++i) words.remove_prefix(words.find(' ') + 1);
  return words.substr(0, words.find(' ')) == name;
}

void FetchGroup(NntpConnection& c, FetchRun& run, std::size_t group) {
  const std::string& name = run.Groups[group];
  // Its GROUP may have gone out behind the last group's articles.
  const bool ahead = run.GroupAhead == group;
  NntpReply r = ahead ? NntpReadReply(c) : NntpCommand(c, "GROUP " + name);
  if (ahead && !AnswersGroup(r, name))
    throw GroupFault{"the server sent more after the last article than was asked for: \"" + NntpQuoted(c, r.Text) + "\"",
                     true, true};
  if (r.Code == 411) {
    run.Tally[group].Missing = true;
    FetchWarn("no such group on " + run.Settings.Server + ": " + name + " (passed over, its state kept)");
    return;
  }
  // Bytes left behind a failing answer show it was not GROUP's (the
  // last group's bytes, when GROUP went out behind its articles).
  if (r.Code != 211) throw GroupFault{"GROUP: " + NntpQuoted(c, r.Text), r.Code < 400 || NntpUnaskedBytes(c)};
  GroupNumbers numbers;
  if (std::string fault = CheckGroupReply(NntpMasked(r.Text, c.Secret), name, numbers); !fault.empty())
    throw GroupFault{fault, NntpUnaskedBytes(c)};
  // A block after GROUP's one line would be read as the replies to come.
  if (NntpUnaskedBytes(c)) throw GroupFault{"the server sent more after GROUP than its one line", true};
  const long low = numbers.Low, high = numbers.High;
  if (numbers.Count == 0) return;  // empty: nothing to fetch, nothing marked
  bool first = FindNewsrcGroup(run.State.News, name) == nullptr;
  NumberRanges& done = DoneOf(run, group);
  if (!first && HighestNumber(done) > high) {
    FetchWarn(name + ": the server's numbers went down (highest " + std::to_string(high) + ", " +
             std::to_string(HighestNumber(done)) + " done): renumbered, fetched anew, the history keeps out doubles");
    done = NumberRanges{};
    first = true;
  }
  if (first) AddNumbers(done, 1, high - std::max(0L, run.Settings.FirstFetch));
  AddNumbers(done, 1, low - 1);  // gone from the server
  FetchNumbers(c, run, group, ChooseNumbers(c, run, group, std::max(low, 1L), high));
}
// Every listed group in turn. A group whose name or answers do not check
// out is named and passed over; after one that may have put the stream out
// of step, the next group gets a new connection. A failure to reconnect,
// or one reconnection too many, ends the loop with NntpFailure.
void FetchGroups(NntpConnection& c, FetchRun& run) {
  int reconnects = 0;
  bool fresh_connection_needed = false;
  for (std::size_t g = 0; g < run.Groups.size(); ++g) {
    const std::string& name = run.Groups[g];
    // A name that is none would be sent to the server and end up in .newsrc.
    if (!IsGroupName(name)) {
      FetchWarn("\"" + NntpPrintable(name) + "\" in the conference list is not a newsgroup name: passed over");
      run.Tally[g].PassedOver = true;
      continue;
    }
    if (fresh_connection_needed) {
      if (++reconnects > MaxReconnects)
        throw NntpFailure{"the server's answers went wrong " + std::to_string(reconnects) +
                          " times: the run stops before " + name};
      NntpClose(c);
      // COMPRESS and the window anew on the new connection; no GROUP of
      // the old one is awaited there.
      NntpOpen(c, run.Settings);
      run.Window = FetchWindow{};
      run.GroupAhead = static_cast<std::size_t>(-1);
      fresh_connection_needed = false;
    }
    try {
      FetchGroup(c, run, g);
    } catch (const GroupFault& f) {
      // The group before sent it, and only a GROUP behind its articles
      // (g - 1, a group name) makes one of these: this group comes again.
      const std::size_t blamed = f.OfEarlierGroup ? g - 1 : g;
      FetchWarn(run.Groups[blamed] + ": " + f.Reason + ": passed over (what came whole before is kept)");
      run.Tally[blamed].PassedOver = true;
      fresh_connection_needed = f.OutOfStep || !c.Pending.empty();
      if (fresh_connection_needed) c.Broken = true;  // no QUIT into a stream out of step
      if (f.OfEarlierGroup) --g;
    } catch (const NntpFailure& f) {
      FetchWarn(name + ": " + f.Reason + ": passed over (what came whole before is kept)");
      run.Tally[g].PassedOver = true;
      fresh_connection_needed = true;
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
  run.GroupAhead = static_cast<std::size_t>(-1);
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
