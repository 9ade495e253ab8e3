#include "fetch/spool_article.h"

#include <ctime>

#include "base/text.h"

std::string SpoolFromLine(long long unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char date[64];
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &tm);
  return std::string("From qwkfetch ") + date;
}

namespace {
// The fields zt takes from a header, in its spelling.
constexpr std::string_view ReadFields[] = {"From",       "Subject",    "Newsgroups", "References", "Reply-To",
                                           "Message-ID", "Date",       "To"};

std::string_view FieldName(std::string_view line) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string_view name = line.substr(0, colon);
  return name.find_first_of(" \t") == std::string_view::npos ? name : std::string_view();
}

bool IsQuotedFrom(std::string_view line) {
  std::size_t n = line.find_first_not_of('>');
  return n != std::string_view::npos && line.substr(n, 5) == "From ";
}

}  // namespace

bool AppendSpoolArticle(std::string& out, std::string_view from_line, std::string_view article) {
  out += from_line;
  out += '\n';
  const bool holds_end_mark = article.find('\x1a') != std::string_view::npos;
  std::string_view text = article;
  bool dropping = false;  // within a Lines: field and its continuation lines
  while (!text.empty()) {
    std::string_view line = TakeLine(text);
    if (line.empty()) break;
    if (line[0] == ' ' || line[0] == '\t') {
      if (!dropping) out.append(line) += '\n';
      continue;
    }
    std::string_view name = FieldName(line);
    dropping = SameIgnoringCase(name, "Lines");
    if (dropping) continue;
    for (std::string_view field : ReadFields)
      if (name != field && SameIgnoringCase(name, field)) {
        out += field;
        line.remove_prefix(field.size());
        break;
      }
    out.append(line) += '\n';
  }
  out += '\n';
  while (!text.empty()) {
    std::string_view line = TakeLine(text);
    if (IsQuotedFrom(line)) out += '>';
    out.append(line) += '\n';
  }
  out += '\n';
  return holds_end_mark;
}

std::string ArticleMessageId(std::string_view article) {
  std::string_view text = article;
  std::string_view value;
  bool found = false;
  while (!text.empty()) {
    std::string_view line = TakeLine(text);
    if (line.empty()) break;
    if (found && (line[0] == ' ' || line[0] == '\t')) return "";  // folded: not a plain id
    if (found) break;
    if (SameIgnoringCase(FieldName(line), "Message-ID")) {
      value = Trim(line.substr(11));
      found = true;
    }
  }
  for (char c : value)
    if (static_cast<unsigned char>(c) <= ' ' || c == 127) return "";
  return std::string(value);
}
