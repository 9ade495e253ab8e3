#include "post/posted_record.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/text.h"
#include "os/whole_file.h"
#include "post/post_report.h"

namespace {

// Far more than PostedKeepEntries lines of the longest Message-ID (250
// bytes) and host name (253) take: a larger file is not a record of ours.
constexpr std::size_t MaxRecordBytes = std::size_t{8} << 20;

std::string KeyOf(std::string_view server, std::string_view id) {
  std::string key(server);
  key += '\t';
  key += id;
  return key;
}

bool IsMessageId(std::string_view id) {
  if (id.size() < 3 || id.front() != '<' || id.back() != '>') return false;
  return !HasBlankOrControl(id);
}

}  // namespace

std::string PostedRecordPath(const std::string& news_dir) { return JoinPath(news_dir, ".qwkpost.posted"); }

std::string PostedServerName(const NntpSettings& settings) {
  return settings.Server + ":" + std::to_string(settings.Port);
}

bool WasPosted(const PostedRecord& record, std::string_view server, std::string_view id) {
  return record.PostedAt.count(KeyOf(server, id)) != 0;
}

std::string ReadPostedRecord(const std::string& path, std::int64_t now, PostedRecord& record) {
  record = PostedRecord{};
  record.Path = path;
  std::string bytes;
  WholeRead read = ReadWholeFile(path, bytes, {Links::Refuse, MaxRecordBytes});
  if (read.Missing) return "";
  if (read.Error) return OsErrorReason(read.Error);
  if (read.TooLarge) return "it is larger than " + std::to_string(MaxRecordBytes) + " bytes, more than the record ever holds";
  std::string fault;
  if (!ParsePostedRecord(bytes, record, fault)) return fault;
  std::erase_if(record.PostedAt, [&](const auto& entry) { return entry.second <= now - PostedKeepSeconds; });
  return "";
}

bool ParsePostedRecord(std::string_view text, PostedRecord& record, std::string& fault) {
  record.PostedAt.clear();
  int number = 0;
  while (!text.empty()) {
    ++number;
    std::string_view line = TakeLine(text);
    std::size_t tab1 = line.find('\t');
    std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    std::int64_t when = -1;
    bool reads = tab2 != std::string_view::npos && tab2 > tab1 + 1;
    if (reads) {
      std::string_view stamp = line.substr(tab2 + 1);
      auto [stop, ec] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), when);
      reads = ec == std::errc() && stop == stamp.data() + stamp.size() && !stamp.empty() && when >= 0 &&
              IsMessageId(line.substr(0, tab1)) && !HasBlankOrControl(line.substr(tab1 + 1, tab2 - tab1 - 1));
    }
    if (!reads) {
      fault = "line " + std::to_string(number) + ": not \"<message-id> TAB server TAB seconds\"";
      return false;
    }
    record.PostedAt.try_emplace(KeyOf(line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(0, tab1)), when);
  }
  return true;
}

std::string FormatPostedRecord(const PostedRecord& record, std::int64_t now) {
  std::vector<std::pair<std::int64_t, const std::string*>> kept;
  kept.reserve(record.PostedAt.size());
  for (const auto& [key, when] : record.PostedAt)
    if (when > now - PostedKeepSeconds) kept.emplace_back(when, &key);
  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : *a.second < *b.second; });
  std::size_t from = kept.size() > PostedKeepEntries ? kept.size() - PostedKeepEntries : 0;
  std::string out;
  for (std::size_t i = from; i < kept.size(); ++i) {
    const std::string& key = *kept[i].second;
    std::size_t tab = key.find('\t');
    out.append(key, tab + 1);
    out += '\t';
    out.append(key, 0, tab);
    out += '\t';
    out += std::to_string(kept[i].first);
    out += '\n';
  }
  return out;
}

std::string RecordPosted(PostedRecord& record, std::string_view server, std::string_view id, std::int64_t now) {
  record.PostedAt.try_emplace(KeyOf(server, id), now);
  if (OsError error = WriteWholeFile(record.Path, FormatPostedRecord(record, now), 0600)) return OsErrorText(error);
  return "";
}
