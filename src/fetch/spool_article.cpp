#include "fetch/spool_article.h"

#include <ctime>

#include "base/header_fields.h"
#include "base/text.h"

namespace {
std::tm UtcTime(long long unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm;
}

std::string Formatted(long long unix_seconds, const char* format) {
  std::tm tm = UtcTime(unix_seconds);
  char text[64];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

// zt's reader cuts every line after 255 characters; the rest reads as the
// next line.
constexpr std::size_t PieceBytes = 255;

// The fields zt takes from a header, in its spelling.
constexpr std::string_view ReadFields[] = {"From",       "Subject",    "Newsgroups", "References", "Reply-To",
                                           "Message-ID", "Date",       "To"};

// Whether zt captures a value from the line for the field ("From:" or
// "Date:"): the first 249 characters after it, trimmed, hold something.
bool GivesValue(std::string_view line, std::string_view keyword) {
  return StartsWith(line, keyword) && !Trim(line.substr(keyword.size(), PieceBytes - keyword.size() - 1)).empty();
}

// Carriage returns, which zt drops, and byte 26, at which it ends a line or
// the file's data, are left out: what zt reads is then the line feeds and
// the cuts at 255 alone, and no article can end the data of those after it.
std::string_view WithoutUnreadBytes(std::string_view article, std::string& copy) {
  if (article.find_first_of("\r\x1a") == std::string_view::npos) return article;
  copy.clear();
  copy.reserve(article.size());
  for (char c : article)
    if (c != '\r' && c != '\x1a') copy += c;
  return copy;
}

// A header line: each piece after the first begins with a blank, so that zt
// reads it as no field; a line that fills its last piece gets a blank more,
// since its line feed would read as an empty line and end the header.
void AppendHeaderLine(std::string& out, std::string_view line) {
  std::size_t piece = 0;
  for (char c : line) {
    if (piece == PieceBytes) {
      out += ' ';
      piece = 1;
    }
    out += c;
    ++piece;
  }
  if (piece == PieceBytes) out += ' ';
  out += '\n';
}

// A body line: wherever zt will begin a line, at its start or after a cut,
// a rest that begins "From " after any number of ">" gets one ">" more, as
// mboxrd quotes whole lines.
void AppendBodyLine(std::string& out, std::string_view line) {
  std::size_t piece = 0;
  std::size_t run_end = 0;  // the end of the run of ">" at or after i, once found
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (piece == PieceBytes) piece = 0;
    if (piece == 0) {
      if (run_end <= i) run_end = std::min(line.find_first_not_of('>', i), line.size());
      if (line.substr(run_end, 5) == "From ") {
        out += '>';
        piece = 1;
      }
    }
    out += line[i];
    ++piece;
  }
  out += '\n';
}
}  // namespace

std::string SpoolFromLine(long long unix_seconds) {
  return "From qwkfetch " + Formatted(unix_seconds, "%a %b %e %H:%M:%S %Y");
}

void AppendSpoolArticle(std::string& out, long long stored_at, std::string_view article) {
  out += SpoolFromLine(stored_at);
  out += '\n';
  std::string copy;
  std::string_view text = WithoutUnreadBytes(article, copy);
  bool has_from = false, has_date = false;  // as zt will read them: the last of each counts
  HeaderField field;
  while (TakeHeaderField(text, field)) {
    if (FieldIs(field, "Lines")) continue;  // with its continuation lines
    std::string_view line = field.Line;
    std::string respelled;
    for (std::string_view name : ReadFields)
      if (field.Name != name && FieldIs(field, name)) {
        respelled = std::string(name) + std::string(line.substr(name.size()));
        line = respelled;
        break;
      }
    if (StartsWith(line, "From:")) has_from = GivesValue(line, "From:");
    if (StartsWith(line, "Date:")) has_date = GivesValue(line, "Date:");
    AppendHeaderLine(out, line);
    for (std::string_view folded = field.Folded; !folded.empty();) AppendHeaderLine(out, TakeLine(folded));
  }
  // zt ends a header only after a sender and a date: without them the body,
  // and the articles after it, would be read as this one's header.
  if (!has_from) out += "From: unknown\n";
  if (!has_date) out += "Date: " + Formatted(stored_at, "%a, %d %b %Y %H:%M:%S +0000") + "\n";
  out += '\n';
  while (!text.empty()) AppendBodyLine(out, TakeLine(text));
  out += '\n';
}

std::string ArticleMessageId(std::string_view article) {
  std::string_view value;
  HeaderField field;
  while (TakeHeaderField(article, field))
    if (FieldIs(field, "Message-ID")) {
      if (!field.Folded.empty()) return "";  // folded: not a plain id
      value = Trim(field.Value);
      break;
    }
  for (char c : value)
    if (static_cast<unsigned char>(c) <= ' ' || c == 127) return "";
  return std::string(value);
}
