#pragma once
// The header values of the article being read, captured line by line, and
// the choice of the one newsgroup the article is filed under.
#include <cstdint>
#include <string_view>

#include "base/bounded_text.h"

struct ArticleFieldsRecord {
  BoundedText<255> From;
  BoundedText<255> Subject;
  BoundedText<255> Date;
  BoundedText<255> MessageId;
  BoundedText<255> ReplyTo;
  BoundedText<255> To;
  BoundedText<255> NewsgroupsLine;  // the whole line as read, never trimmed
  BoundedText<255> ReferencesLine;  // the whole line as read, never trimmed
  BoundedText<255> Newsgroup;
  // Read for QWKE packets, which show the decoded text.
  BoundedText<255> ContentType;
  BoundedText<255> TransferEncoding;
  // The folded lines that follow Subject, From and Content-Type, joined by
  // blanks (a plain packet keeps the first line alone).
  BoundedText<255> SubjectMore;
  BoundedText<255> FromMore;
  enum class Folding : std::uint8_t { None, Subject, From, ContentType } Continues = Folding::None;
  std::int32_t Lines = 0;
  bool HeaderEnd = false;
};

extern ArticleFieldsRecord ArticleFields;

void ClearArticleFields();
// Captures what the line holds; sets HeaderEnd at the empty line that
// follows a captured "From:" and "Date:".
void ClassifyHeaderLine(std::string_view line);
// The line begins with "Newsgroups:"; sets NewsgroupsLine and Newsgroup.
void ChooseNewsgroup(std::string_view line);
