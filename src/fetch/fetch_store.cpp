#include "fetch/fetch_store.h"

#include "os/error_terminal.h"
#include "os/std_streams.h"
#include "fetch/answer_checks.h"
#include "fetch/placeholder_id.h"
#include "fetch/spool_article.h"
#include "nntp/nntp_secret.h"

void FetchWarn(const std::string& line) {
  if (ErrorIsTerminal()) WriteAll(2, "\r\033[K");  // over a progress line, if one is up
  WritePlainStderr("qwkfetch: " + line + "\n");
}

NumberRanges& DoneOf(FetchRun& run, std::size_t group) {
  return NewsrcGroupFor(run.State.News, run.Groups[group]).Done;
}

void CommitSpoolFile(FetchRun& run) {
  const std::int64_t now = run.Now();
  OsError late_error;
  if (!run.Writer.TempPath.empty()) {
    if (run.Writer.Articles == 0) {
      AbandonSpoolFile(run.Writer);
    } else {
      std::string path;
      late_error = FinishSpoolFile(run.Writer, now, path);
      if (path.empty())
        throw StoreFailure{OsErrorText(late_error)};
      run.State.History.LastSpoolFile = run.Writer.LastName;
    }
  }
  for (const FetchRun::Waiting& w : run.Pending) {
    AddNumber(DoneOf(run, w.Group), w.Number);
    if (w.Stored) ++run.Tally[w.Group].Stored;
  }
  run.Pending.clear();
  if (std::string e = SaveFetchState(run.State, now); !e.empty()) throw StoreFailure{"cannot write the state: " + e};
  if (late_error) throw StoreFailure{OsErrorText(late_error)};
}

void StoreArticle(const NntpConnection& c, FetchRun& run, std::size_t group, long number, const std::string& text) {
  std::string id = ArticleMessageId(text);
  // A server's stand-in is no one's article: marked done, never stored.
  if (IsPlaceholderId(id)) {
    run.Pending.push_back({group, number, false});
    return;
  }
  // The history holds Message-IDs alone: an article with something else
  // there is stored, but it cannot be kept from coming twice.
  if (!id.empty() && !IsMessageId(id)) {
    FetchWarn(run.Groups[group] + ": article " + std::to_string(number) + " has a Message-ID that is not one (" +
             NntpQuoted(c, id) + "): stored, not put in the history");
    id.clear();
  }
  if (!id.empty() && InHistory(run.State.History, id)) {
    run.Pending.push_back({group, number, false});  // a cross-post stored a moment ago
    return;
  }
  const std::int64_t now = run.Now();
  if (run.Writer.TempPath.empty())
    if (std::string e = BeginSpoolFile(run.Writer, now); !e.empty())
      throw StoreFailure{"cannot make a spool file in " + run.State.SpoolDir + ": " + e};
  run.Scratch.clear();
  AppendSpoolArticle(run.Scratch, now, text);
  if (OsError error = AddToSpoolFile(run.Writer, run.Scratch)) throw StoreFailure{OsErrorText(error)};
  ++run.Writer.Articles;
  if (!id.empty()) AddToHistory(run.State.History, id, now);
  run.Pending.push_back({group, number, true});
  if (run.Writer.Articles >= BatchArticles || run.Writer.Bytes >= BatchBytes) CommitSpoolFile(run);
}

void PassOverOversize(const NntpConnection& c, FetchRun& run, std::size_t group, NumberRanges& done, long number,
                      const std::string& id, long long bytes) {
  const bool skip = run.Settings.SkipOversize;
  FetchWarn(run.Groups[group] + ": article " + std::to_string(number) + " " +
            (id.empty() ? "(no Message-ID)" : NntpQuoted(c, id)) + " has " + std::to_string(bytes) +
            " bytes, more than max-article-size (" + std::to_string(run.Settings.MaxArticleSize) + "): " +
            (skip ? "marked done (oversize = skip)"
                  : "passed over, asked for again every run (raise max-article-size, or oversize = skip to pass it "
                    "over for good)"));
  if (skip) AddNumber(done, number);
}

void PassGroupOver(FetchRun& run, std::size_t group, const std::string& reason) {
  FetchWarn(run.Groups[group] + ": " + reason + ": passed over (what came whole before is kept)");
  run.Tally[group].PassedOver = true;
}

void TallyMissingGroup(FetchRun& run, std::size_t group) {
  run.Tally[group].Missing = true;
  FetchWarn("no such group on " + run.Settings.Server + ": " + run.Groups[group] + " (passed over, its state kept)");
}

