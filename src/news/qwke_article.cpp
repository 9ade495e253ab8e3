#include "news/qwke_article.h"

#include <string_view>

#include "news/article_fields.h"
#include "news/charset_text.h"
#include "news/encoded_words.h"
#include "news/name_date.h"
#include "packet/message_file.h"
#include "packet/qwk_header.h"

namespace {
void Decode(BoundedText<255>& field, const BoundedText<255>& more) {
  std::string text(field.View());
  if (!more.Empty()) text += " " + std::string(more.View());
  std::string latin1 = Latin1FromUtf8(DecodeEncodedWords(text));
  KeepLineEnds(latin1);
  field = std::string_view(latin1).substr(0, 255);
}

void AddLine(std::string& lines, std::string_view keyword, std::string_view value, std::size_t header_width) {
  if (value.size() <= header_width) return;
  lines += keyword;
  lines += value.substr(0, LeadingValueWidth);
  lines += '\n';
}
}  // namespace

void KeepLineEnds(std::string& text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) == QwkLineEnd) c = 'a';
}

void DecodeArticleFields() {
  ArticleFieldsRecord& f = ArticleFields;
  Decode(f.Subject, f.SubjectMore);
  Decode(f.From, f.FromMore);
  Decode(f.To, BoundedText<255>());
}

std::string LeadingLines() {
  const ArticleFieldsRecord& f = ArticleFields;
  std::string lines;
  AddLine(lines, "Subject: ", f.Subject.View(), SubjectWidth);
  AddLine(lines, "From: ", SenderNamePart(f.From.View()), FromNameWidth);
  if (!f.To.Empty()) AddLine(lines, "To: ", DisplayNamePart(f.To.View()), ToNameWidth);
  return lines;
}
