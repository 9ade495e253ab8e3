#include "fetch/fetch_run.h"

#include <algorithm>
#include <chrono>

#include "base/numbers.h"
#include "base/run_end.h"
#include "base/text.h"
#include "os/dos_error.h"
#include "os/std_streams.h"
#include "fetch/spool_article.h"
#include "fetch/placeholder_id.h"
#include "fetch/range_listing.h"
#include "fetch/spool_lock.h"
#include "os/clock.h"
#include "os/error_terminal.h"

std::int64_t SystemUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

namespace {
void Warn(const std::string& line) {
  if (DosErrorIsTerminal()) DosWriteAll(2, "\r\033[K");  // over a progress line, if one is up
  DosWritePlainStderr("qwkfetch: " + line + "\n");
}

NumberRanges& DoneOf(FetchRun& run, std::size_t group) {
  return NewsrcGroupFor(run.State.News, run.Groups[group]).Done;
}

struct StoreFailure {
  std::string Reason;
};

// The open spool file renamed, then the state written after it.
void Commit(FetchRun& run) {
  const std::int64_t now = run.Now();
  int late_error = DosOk;
  if (!run.Writer.TempPath.empty()) {
    if (run.Writer.Articles == 0) {
      AbandonSpoolFile(run.Writer);
    } else {
      std::string path;
      late_error = FinishSpoolFile(run.Writer, now, path);
      if (path.empty())
        throw StoreFailure{"cannot write a spool file in " + run.State.SpoolDir + ": " + DosErrorReason(late_error)};
      run.State.History.LastSpoolFile = run.Writer.LastName;
    }
  }
  for (const FetchRun::Waiting& w : run.Pending) {
    AddNumber(DoneOf(run, w.Group), w.Number);
    if (w.Stored) ++run.Tally[w.Group].Stored;
  }
  run.Pending.clear();
  if (std::string e = SaveFetchState(run.State, now); !e.empty()) throw StoreFailure{"cannot write the state: " + e};
  if (late_error) throw StoreFailure{"cannot flush " + run.State.SpoolDir + ": " + DosErrorReason(late_error)};
}

void StoreArticle(FetchRun& run, std::size_t group, long number, const std::string& text) {
  std::string id = ArticleMessageId(text);
  if (IsPlaceholderId(id) || (!id.empty() && InHistory(run.State.History, id))) {
    run.Pending.push_back({group, number, false});  // a cross-post stored a moment ago
    return;
  }
  const std::int64_t now = run.Now();
  if (run.Writer.TempPath.empty())
    if (std::string e = BeginSpoolFile(run.Writer, now); !e.empty())
      throw StoreFailure{"cannot make a spool file in " + run.State.SpoolDir + ": " + e};
  run.Scratch.clear();
  AppendSpoolArticle(run.Scratch, now, text);
  if (int error = AddToSpoolFile(run.Writer, run.Scratch))
    throw StoreFailure{"cannot write " + run.Writer.TempPath + ": " + DosErrorReason(error)};
  ++run.Writer.Articles;
  if (!id.empty()) AddToHistory(run.State.History, id, now);
  run.Pending.push_back({group, number, true});
  if (run.Writer.Articles >= BatchArticles || run.Writer.Bytes >= BatchBytes) Commit(run);
}

bool ReadLong(std::string_view text, long& n) {
  return WholeNumber(text, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(), n);
}

// "211 count low high group": false when it does not read so.
bool ReadGroupReply(const std::string& text, long& low, long& high) {
  std::string_view rest = text;
  long fields[4] = {};
  for (long& field : fields) {
    std::size_t end = rest.find(' ');
    if (end == std::string_view::npos || !ReadLong(rest.substr(0, end), field)) return false;
    rest.remove_prefix(end + 1);
  }
  low = fields[2];
  high = fields[3];
  return true;
}

// The tab-separated field of an overview line (0: the number).
std::string_view OverField(std::string_view line, int index) {
  for (int i = 0; i < index; ++i) {
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {};
    line.remove_prefix(tab + 1);
  }
  return line.substr(0, line.find('\t'));
}

// The numbers of [from, high] to fetch, at most max, oldest first; marks
// done on the way those the history holds and the gaps OVER shows.
std::vector<long> ChooseNumbers(NntpConnection& c, FetchRun& run, std::size_t group, long from, long high) {
  std::vector<long> wanted;
  const std::size_t max = static_cast<std::size_t>(std::max(0L, run.Settings.MaxPerGroup));
  std::string block;
  bool over = true;
  while (from <= high && wanted.size() < max) {
    NumberRanges& done = DoneOf(run, group);
    from = FirstMissingFrom(done, from);
    if (from > high) break;
    const long to = std::min(high, from + OverSpan - 1);
    const int listed = over ? ListRange(c, run.Listing, run.Groups[group], from, to, block) : 0;
    if (listed == 224) {
      long next = from;  // numbers below it are dealt with
      long last_taken = to;
      for (std::size_t at = 0; at < block.size() && wanted.size() < max;) {
        std::size_t end = block.find('\n', at);
        if (end == std::string::npos) end = block.size();
        std::string_view line(block.data() + at, end - at);
        at = end + 1;
        long n = 0;
        if (!ReadLong(OverField(line, 0), n) || n < next || n > to) continue;
        AddNumbers(done, next, n - 1);  // not listed: gone from the server
        next = n + 1;
        if (HasNumber(done, n)) continue;
        std::string_view id = OverField(line, 4);
        if (IsPlaceholderId(id) || (!id.empty() && InHistory(run.State.History, std::string(id)))) AddNumber(done, n);
        else wanted.push_back(n);
        if (wanted.size() == max) last_taken = n;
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
      if (!HasNumber(done, n)) wanted.push_back(n);
    from = to + 1;
  }
  return wanted;
}

void FetchNumbers(NntpConnection& c, FetchRun& run, std::size_t group, const std::vector<long>& wanted) {
  std::string text;
  std::size_t sent = 0, read = 0;
  std::int64_t idle_send_ms = -1;  // when a command went out with none in flight
  while (read < wanted.size()) {
    // Topped up once a quarter of the window came back: one packet of
    // commands, not one per article.
    const std::size_t window = FetchWindowCommands(run.Window);
    if (sent == read) idle_send_ms = Clock.MonotonicMs();
    if (sent - read <= window - window / 4)
      while (sent < wanted.size() && sent - read < window) NntpSend(c, "ARTICLE " + std::to_string(wanted[sent++]));
    // The next group's GROUP goes out behind the last ARTICLE: its answer
    // comes with this group's tail instead of a round trip after it.
    if (sent == wanted.size() && run.GroupAhead != group + 1 && group + 1 < run.Groups.size()) {
      NntpSend(c, "GROUP " + run.Groups[group + 1]);
      run.GroupAhead = group + 1;
    }
    NntpReply r = NntpReadReply(c);
    const std::int64_t now_ms = Clock.MonotonicMs();
    if (idle_send_ms >= 0) FetchWindowRoundTrip(run.Window, now_ms - idle_send_ms);
    idle_send_ms = -1;
    const long n = wanted[read++];
    if (r.Code == 220) {
      NntpReadBlock(c, text);
      FetchWindowArrived(run.Window, Clock.MonotonicMs(), r.Text.size() + text.size());
      ShowFetchProgress(run.Progress, run.Groups[group], text.size(), c.WireBytesIn);
      StoreArticle(run, group, n, text);
    } else if (r.Code == 423 || r.Code == 430) {
      AddNumber(DoneOf(run, group), n);  // expired or cancelled since OVER
    } else {
      throw NntpFailure{"ARTICLE " + std::to_string(n) + " in " + run.Groups[group] + ": " + NntpQuoted(c, r.Text)};
    }
  }
}

void FetchGroup(NntpConnection& c, FetchRun& run, std::size_t group) {
  const std::string& name = run.Groups[group];
  NntpReply r = run.GroupAhead == group ? NntpReadReply(c) : NntpCommand(c, "GROUP " + name);
  if (r.Code == 411) {
    run.Tally[group].Missing = true;
    Warn("no such group on " + run.Settings.Server + ": " + name + " (passed over, its state kept)");
    return;
  }
  long low = 0, high = 0;
  if (r.Code != 211 || !ReadGroupReply(r.Text, low, high)) throw NntpFailure{"GROUP " + name + ": " + NntpQuoted(c, r.Text)};
  bool first = FindNewsrcGroup(run.State.News, name) == nullptr;
  NumberRanges& done = DoneOf(run, group);
  if (!first && HighestNumber(done) > high) {
    Warn(name + ": the server's numbers went down (highest " + std::to_string(high) + ", " +
         std::to_string(HighestNumber(done)) + " done): renumbered, fetched anew, the history keeps out doubles");
    done = NumberRanges{};
    first = true;
  }
  if (first) AddNumbers(done, 1, high - std::max(0L, run.Settings.FirstFetch));
  AddNumbers(done, 1, low - 1);  // gone from the server
  if (high < low) return;
  FetchNumbers(c, run, group, ChooseNumbers(c, run, group, std::max(low, 1L), high));
}
}  // namespace

std::string FetchSummary(const std::vector<GroupTally>& tally) {
  long total = 0;
  for (const GroupTally& g : tally) total += g.Stored;
  std::string line = "Fetched " + Counted(static_cast<std::uint64_t>(total), "article", "articles") + " from " +
                     Counted(tally.size(), "group", "groups");
  for (std::size_t i = 0; i < tally.size(); ++i) {
    line += i == 0 ? ": " : ", ";
    line += tally[i].Name + " " + (tally[i].Missing ? "missing" : std::to_string(tally[i].Stored));
  }
  return line;
}

int RunFetch(FetchRun& run) {
  if (!run.Now) run.Now = SystemUnixSeconds;
  const std::string dir = run.State.SpoolDir;  // a copy: loading the state clears it
  DosFileLock lock;
  LockSpool(dir, lock);
  try {
    RemoveSpoolLeftovers(dir);
    LoadFetchState(run.State, dir, run.Now());
  } catch (const RunEnded&) {
    DosUnlockFile(lock);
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
  for (const std::string& g : run.Groups) run.Tally.push_back({g, 0, false});

  int exit_code = 0;
  NntpConnection c;
  try {
    NntpOpen(c, run.Settings);
    try {
      for (std::size_t g = 0; g < run.Groups.size(); ++g) FetchGroup(c, run, g);
    } catch (const NntpFailure& f) {
      Warn(f.Reason + " (what came whole before is kept)");
      exit_code = 1;
    }
    Commit(run);
  } catch (const NntpFailure& f) {
    Warn(f.Reason);
    exit_code = 1;
  } catch (const StoreFailure& f) {
    AbandonSpoolFile(run.Writer);
    Warn(f.Reason);
    exit_code = 1;
  }
  NntpClose(c);
  EndFetchProgress(run.Progress);
  const bool all_missing =
      !run.Tally.empty() && std::all_of(run.Tally.begin(), run.Tally.end(), [](const GroupTally& t) { return t.Missing; });
  if (exit_code == 0 && all_missing) {
    Warn("none of the listed groups is on " + run.Settings.Server);
    exit_code = 1;
  }
  DosWritePlainStdout(FetchSummary(run.Tally) + "\n");
  DosUnlockFile(lock);
  return exit_code;
}
