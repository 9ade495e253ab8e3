#pragma once
// The Message-IDs of the articles stored, with when each was stored: the
// spool directory's ".history", one line "<id> TAB seconds-since-1970". It
// keeps a cross-posted article from being stored twice, and catches what a
// crash between a spool file's rename and the newsrc's would fetch again, or
// a group renumbered by its server. An entry is dropped 30 days after it was
// stored. A first line "#last TAB name" names the last spool file whose
// articles the history and the .newsrc hold: a spool file of a later name
// was renamed by a run that ended before writing them.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

constexpr std::int64_t HistoryKeepSeconds = 30 * 24 * 60 * 60;

struct FetchHistory {
  std::unordered_map<std::string, std::int64_t> StoredAt;  // Message-ID -> when
  std::string LastSpoolFile;                               // "" when none yet
};

bool InHistory(const FetchHistory& history, std::string_view id);
void AddToHistory(FetchHistory& history, std::string_view id, std::int64_t now);
// Reads the text of a .history; on a line that does not read: false, and
// fault says "line N: what".
bool ParseHistory(std::string_view text, FetchHistory& history, std::string& fault);
// The entries stored within HistoryKeepSeconds before now, oldest first.
std::string FormatHistory(const FetchHistory& history, std::int64_t now);
