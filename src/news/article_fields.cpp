#include "news/article_fields.h"

#include <cstring>

#include "base/text.h"
#include "news/name_date.h"
#include "setup/conference_table.h"

ArticleFieldsRecord ArticleFields;

namespace {
// The value after a keyword, blanks and tabs trimmed from both ends, into a
// field: one copy, as the value is never the field's own bytes (it lies in
// the spool buffer or the line read). Each width is 255 less the keyword
// less one: a value ends at the 254th character of a line of 255.
template <std::size_t K>
void CaptureValue(BoundedText<255>& field, std::string_view line, const char (&)[K], std::size_t width) {
  const char* p = line.data() + (K - 1);
  const char* end = line.data() + (line.size() < K - 1 + width ? line.size() : K - 1 + width);
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
  field.Length = static_cast<unsigned char>(end - p);
  std::memcpy(field.Data, p, static_cast<std::size_t>(end - p));
}

void CaptureLine(BoundedText<255>& field, std::string_view line) {
  std::size_t n = line.size() < 255 ? line.size() : 255;
  field.Length = static_cast<unsigned char>(n);
  std::memcpy(field.Data, line.data(), n);
}
}  // namespace

// Only the lengths: a text's characters past its length are never read, and
// clearing all of them for every article would cost as much as the spool.
void ClearArticleFields() {
  ArticleFieldsRecord& f = ArticleFields;
  for (BoundedText<255>* text : {&f.From, &f.Subject, &f.Date, &f.MessageId, &f.ReplyTo, &f.To, &f.NewsgroupsLine,
                                 &f.ReferencesLine, &f.Newsgroup})
    text->Clear();
  f.Lines = 0;
  f.HeaderEnd = false;
}

void ChooseNewsgroup(std::string_view line) {
  constexpr std::string_view keyword = "Newsgroups:";
  CaptureLine(ArticleFields.NewsgroupsLine, line);
  std::string_view rest = line.substr(keyword.size());
  if (rest.find(',') == std::string_view::npos) {
    CaptureLine(ArticleFields.Newsgroup, rest.substr(0, 243));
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
  // Each captured value is trimmed; the others are trimmed already, and
  // trimming again would change none of them.
  ArticleFieldsRecord& f = ArticleFields;
  if (line.empty()) {
    if (!f.From.Empty() && !f.Date.Empty()) f.HeaderEnd = true;
    return;
  }
  switch (line[0]) {  // the first letter of every keyword below
    case 'F':
      // With or without "@": a bang path or a bare name is a sender too, and
      // passing it over would run the article into the next one.
      if (StartsWith(line, "From:")) CaptureValue(f.From, line, "From:", 249);
      return;
    case 'S':
      if (StartsWith(line, "Subject:")) CaptureValue(f.Subject, line, "Subject:", 246);
      return;
    case 'N':
      if (StartsWith(line, "Newsgroups:")) {
        ChooseNewsgroup(line);
        f.Newsgroup.Length = static_cast<unsigned char>(TrimRight(f.Newsgroup.View()).size());
        if (std::string_view trimmed = TrimLeft(f.Newsgroup.View()); trimmed.size() != f.Newsgroup.Size())
          f.Newsgroup = trimmed;
      }
      return;
    case 'R':
      if (StartsWith(line, "References:")) CaptureLine(f.ReferencesLine, line);
      else if (StartsWith(line, "Reply-To:")) CaptureValue(f.ReplyTo, line, "Reply-To:", 245);
      return;
    case 'M':
      if (StartsWith(line, "Message-ID:")) CaptureValue(f.MessageId, line, "Message-ID:", 243);
      return;
    case 'D':
      if (StartsWith(line, "Date:")) CaptureValue(f.Date, line, "Date:", 249);
      return;
    case 'T':
      if (StartsWith(line, "To:")) CaptureValue(f.To, line, "To:", 251);
      return;
    case 'L':
      if (StartsWith(line, "Lines:")) f.Lines = DigitsValue(line.substr(6, 248));
      return;
    default:
      return;
  }
}
