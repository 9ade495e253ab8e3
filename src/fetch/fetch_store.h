#pragma once
// Where the fetch puts what it took: an article into the open spool file
// (a cross-post the history holds, or a server's placeholder, only marked
// done), the spool file renamed and the state written after it, and the
// warnings of a run, one line each on standard error.
#include <cstddef>
#include <string>

#include "fetch/fetch_run.h"
#include "nntp/nntp_connection.h"

// A spool file or the state that cannot be written: the run stops.
struct StoreFailure {
  std::string Reason;
};

// "qwkfetch: LINE" on standard error, over a progress line if one is up.
void FetchWarn(const std::string& line);
NumberRanges& DoneOf(FetchRun& run, std::size_t group);
// The open spool file renamed, then the state written after it; throws
// StoreFailure.
void CommitSpoolFile(FetchRun& run);
// An article as it came; a spool file full by count or bytes is committed.
void StoreArticle(const NntpConnection& c, FetchRun& run, std::size_t group, long number, const std::string& text);
// An article over max-article-size: named every run; marked done in done
// only when the settings say oversize = skip.
void PassOverOversize(const NntpConnection& c, FetchRun& run, std::size_t group, NumberRanges& done, long number,
                      const std::string& id, long long bytes);
// A group named on standard error with why it is passed over, and so tallied.
void PassGroupOver(FetchRun& run, std::size_t group, const std::string& reason);
// A group the server does not have (411): named, tallied, its state kept.
void TallyMissingGroup(FetchRun& run, std::size_t group);
