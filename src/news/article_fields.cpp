#include "news/article_fields.h"

#include "base/text.h"
#include "news/name_date.h"
#include "setup/conference_table.h"

ArticleFieldsRecord ArticleFields;

namespace {
// Each width is 255 less the keyword less one: a value ends at the 254th
// character of a line of 255.
std::string_view Rest(std::string_view line, std::string_view keyword, std::size_t width) {
  return line.substr(keyword.size(), width);
}

void TrimField(BoundedText<255>& field) { field = Trim(field.View()); }

void Append(BoundedText<255>& field, std::string_view text) {
  if (!field.Empty()) field += " ";
  field += text.substr(0, 255 - field.Size());
}

void FoldInto(ArticleFieldsRecord& f, std::string_view line) {
  using Folding = ArticleFieldsRecord::Folding;
  std::string_view text = Trim(line);
  if (f.Continues == Folding::Subject) Append(f.SubjectMore, text);
  else if (f.Continues == Folding::From) Append(f.FromMore, text);
  else Append(f.ContentType, text);
}
}  // namespace

// Only the lengths: a text's characters past its length are never read, and
// clearing all of them for every article would cost as much as the spool.
void ClearArticleFields() {
  ArticleFieldsRecord& f = ArticleFields;
  for (BoundedText<255>* text : {&f.From, &f.Subject, &f.Date, &f.MessageId, &f.ReplyTo, &f.To, &f.NewsgroupsLine,
                                 &f.ReferencesLine, &f.Newsgroup, &f.ContentType, &f.TransferEncoding, &f.SubjectMore, &f.FromMore})
    text->Clear();
  f.Lines = 0;
  f.HeaderEnd = false;
  f.Continues = ArticleFieldsRecord::Folding::None;
}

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
  // Each captured value is trimmed; the others are trimmed already, and
  // trimming again would change none of them.
  ArticleFieldsRecord& f = ArticleFields;
  if (line.empty()) {
    if (!f.From.Empty() && !f.Date.Empty()) f.HeaderEnd = true;
    return;
  }
  using Folding = ArticleFieldsRecord::Folding;
  if (IsBlankOrTab(line[0])) {
    if (f.Continues != Folding::None) FoldInto(f, line);
    return;
  }
  f.Continues = Folding::None;
  switch (line[0]) {  // the first letter of every keyword below
    case 'F':
      // With or without "@": a bang path or a bare name is a sender too, and
      // passing it over would run the article into the next one.
      if (StartsWith(line, "From:")) {
        f.From = Trim(Rest(line, "From:", 249));
        f.Continues = Folding::From;
      }
      return;
    case 'S':
      if (StartsWith(line, "Subject:")) {
        f.Subject = Trim(Rest(line, "Subject:", 246));
        f.Continues = Folding::Subject;
      }
      return;
    case 'N':
      if (StartsWith(line, "Newsgroups:")) {
        ChooseNewsgroup(line);
        TrimField(f.Newsgroup);
      }
      return;
    case 'R':
      if (StartsWith(line, "References:")) f.ReferencesLine = line;
      else if (StartsWith(line, "Reply-To:")) f.ReplyTo = Trim(Rest(line, "Reply-To:", 245));
      return;
    case 'M':
      if (StartsWith(line, "Message-ID:")) f.MessageId = Trim(Rest(line, "Message-ID:", 243));
      return;
    case 'D':
      if (StartsWith(line, "Date:")) f.Date = Trim(Rest(line, "Date:", 249));
      return;
    case 'T':
      if (StartsWith(line, "To:")) f.To = Trim(Rest(line, "To:", 251));
      return;
    case 'C':
      if (StartsWith(line, "Content-Type:")) {
        f.ContentType = Trim(Rest(line, "Content-Type:", 242));
        f.Continues = Folding::ContentType;
      }
      else if (StartsWith(line, "Content-Transfer-Encoding:"))
        f.TransferEncoding = Trim(Rest(line, "Content-Transfer-Encoding:", 229));
      return;
    case 'L':
      if (StartsWith(line, "Lines:")) f.Lines = DigitsValue(Rest(line, "Lines:", 248));
      return;
    default:
      return;
  }
}
