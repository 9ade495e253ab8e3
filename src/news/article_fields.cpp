#include "news/article_fields.h"

#include "base/text.h"
#include "news/name_date.h"
#include "run/conference_table.h"

ArticleFieldsRecord ArticleFields;

namespace {
// Each width is 255 less the keyword less one: a value ends at the 254th
// character of a line of 255.
std::string_view Rest(std::string_view line, std::string_view keyword, std::size_t width) {
  return line.substr(keyword.size(), width);
}

void TrimField(BoundedText<255>& field) { field = Trim(field.View()); }
}  // namespace

void ClearArticleFields() { ArticleFields = ArticleFieldsRecord{}; }

void ChooseNewsgroup(std::string_view line) {
  constexpr std::string_view keyword = "Newsgroups:";
  ArticleFields.NewsgroupsLine = line;
  std::string_view rest = line.substr(keyword.size());
  if (rest.find(',') == std::string_view::npos) {
    ArticleFields.Newsgroup = rest.substr(0, 243);
    return;
  }
  std::string_view fallback = rest.substr(0, rest.find(','));
  std::string_view pieces = rest;
  for (;;) {
    std::size_t comma = pieces.find(',');
    std::string_view piece = Trim(pieces.substr(0, comma));
    if (!piece.empty() && IsListedConference(piece)) {
      ArticleFields.Newsgroup = piece;
      return;
    }
    if (comma == std::string_view::npos) break;
    pieces.remove_prefix(comma + 1);
  }
  ArticleFields.Newsgroup = fallback;
}

void ClassifyHeaderLine(std::string_view line) {
  ArticleFieldsRecord& f = ArticleFields;
  if (StartsWith(line, "From:") && line.find('@') != std::string_view::npos) {
    f.From = Rest(line, "From:", 249);
  } else if (StartsWith(line, "Subject:")) {
    f.Subject = Rest(line, "Subject:", 246);
  } else if (StartsWith(line, "Newsgroups:")) {
    ChooseNewsgroup(line);
  } else if (StartsWith(line, "References:")) {
    f.ReferencesLine = line;
  } else if (StartsWith(line, "Message-ID:")) {
    f.MessageId = Rest(line, "Message-ID:", 243);
  } else if (StartsWith(line, "Date:")) {
    f.Date = Rest(line, "Date:", 249);
  } else if (StartsWith(line, "Reply-To:")) {
    f.ReplyTo = Rest(line, "Reply-To:", 245);
  } else if (StartsWith(line, "To:")) {
    f.To = Rest(line, "To:", 251);
  } else if (StartsWith(line, "Lines:")) {
    f.Lines = DigitsValue(Rest(line, "Lines:", 248));
  } else if (line.empty() && !f.From.Empty() && !f.Date.Empty()) {
    f.HeaderEnd = true;
  }
  TrimField(f.From);
  TrimField(f.Subject);
  TrimField(f.Newsgroup);
  TrimField(f.MessageId);
  TrimField(f.Date);
  TrimField(f.ReplyTo);
  TrimField(f.To);
}
