#include "fetch/fetch_state.h"

#include "base/run_end.h"
#include "base/text.h"
#include "os/dir_listing.h"
#include "os/whole_file.h"
#include "fetch/spool_article.h"

namespace {
std::string ReadStateFile(const std::string& path) {
  std::string text;
  // Never through a link: in the spool directory, where anyone who may
  // write there could plant one, and never one of ours, since each save
  // puts a new file in the name's place.
  WholeRead read = ReadWholeFile(path, text, {Links::Refuse});
  if (read.Missing) return "";
  if (read.Error) EndRunWithMessage(1, "Cannot read " + path + ": " + OsErrorReason(read.Error));
  return text;
}
}  // namespace

void TakeSpoolFileIds(std::string_view text, FetchHistory& history, std::int64_t now) {
  // Each article follows its "From qwkfetch" line; the body's lines of that
  // form were quoted when it was written.
  constexpr std::string_view Mark = "From qwkfetch ";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    if (text.substr(at, Mark.size()) == Mark) {
      std::string id = ArticleMessageId(text.substr(end + 1));
      if (!id.empty()) AddToHistory(history, id, now);
    }
    at = end + 1;
  }
}

void LoadFetchState(FetchState& state, const std::string& spool_dir, std::int64_t now) {
  state = FetchState{};
  state.SpoolDir = spool_dir;
  std::string fault;
  const std::string newsrc = spool_dir + ".newsrc", history = spool_dir + ".history";
  if (!ParseNewsrc(ReadStateFile(newsrc), state.News, fault)) EndRunWithMessage(1, newsrc + ": " + fault);
  if (!ParseHistory(ReadStateFile(history), state.History, fault)) EndRunWithMessage(1, history + ": " + fault);
  // Unlisted, the spool files written since the history was saved would
  // not be caught up: an article in them could be stored twice.
  Listing listing = ListDirectory(spool_dir, {.Hidden = false});
  if (listing.Error) EndRunWithMessage(1, "Cannot read the spool directory: " + OsErrorText(listing.Error));
  for (const ListedEntry& e : listing.Entries) {
    if (!StartsWith(e.Name, "fetch-") || e.Name <= state.History.LastSpoolFile) continue;
    if (e.Kind != EntryKind::Ordinary && e.Kind != EntryKind::Link) continue;
    // Only a file qwkfetch wrote: a link in its place is never followed,
    // but its name is passed, so that the next name given goes after it.
    std::string text;
    if (e.Kind == EntryKind::Ordinary && !ReadWholeFile(spool_dir + e.Name, text, {Links::Refuse}).Error)
      TakeSpoolFileIds(text, state.History, now);
    state.History.LastSpoolFile = e.Name;
  }
}

std::string SaveFetchState(const FetchState& state, std::int64_t now) {
  const std::string history = state.SpoolDir + ".history", newsrc = state.SpoolDir + ".newsrc";
  if (OsError error = WriteWholeFile(history, FormatHistory(state.History, now))) return OsErrorText(error);
  if (OsError error = WriteWholeFile(newsrc, FormatNewsrc(state.News))) return OsErrorText(error);
  if (OsError error = SyncDirectory(state.SpoolDir)) return OsErrorText(error);
  return "";
}
