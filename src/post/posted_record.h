#pragma once
// The poster's own record of what it posted to each server: the news
// directory's ".qwkpost.posted", one line a post, "<message-id> TAB server
// TAB seconds-since-1970", the server named as the settings name it
// (host:port). An article whose Message-ID is in it for the same server is
// counted as posted and not sent again: a server such as leafnode shows a
// posted article only once it has passed it upstream, so STAT alone cannot
// tell that it holds one in its queue. An entry is kept for 90 days, and
// the file for the newest 10,000 entries. It is written whole or not at all
// (WriteWholeFile, mode 0600), after the server took an article and before
// its file is removed: a run killed in between leaves it recorded, never
// sent twice. A record that does not read stops the posting: without it a
// second copy could go out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "nntp/nntp_settings.h"

constexpr std::int64_t PostedKeepSeconds = 90 * 24 * 60 * 60;
constexpr std::size_t PostedKeepEntries = 10000;

struct PostedRecord {
  std::string Path;
  // "server TAB message-id" -> when it was posted
  std::unordered_map<std::string, std::int64_t> PostedAt;
};

std::string PostedRecordPath(const std::string& news_dir);
// The server as the record names it: "host:port" of the settings.
std::string PostedServerName(const NntpSettings& settings);
bool WasPosted(const PostedRecord& record, std::string_view server, std::string_view id);
// Reads the record at path, without the entries older than
// PostedKeepSeconds before now; a missing file is an empty record. "" when
// it read, else why not (a line that does not read, a link or another kind
// of file at its name, no permission), for a message.
std::string ReadPostedRecord(const std::string& path, std::int64_t now, PostedRecord& record);
// The text of a record; on a line that does not read: false, and fault says
// "line N: what".
bool ParsePostedRecord(std::string_view text, PostedRecord& record, std::string& fault);
// The entries of the last PostedKeepSeconds before now, at most the newest
// PostedKeepEntries, oldest first.
std::string FormatPostedRecord(const PostedRecord& record, std::int64_t now);
// Adds the post and writes the record whole; "" when written, else why not
// (the record in memory holds the entry all the same).
std::string RecordPosted(PostedRecord& record, std::string_view server, std::string_view id, std::int64_t now);
