// ClassifyHeaderLine and ChooseNewsgroup on arbitrary lines: captured values
// are trimmed, the header ends only on an empty line after a sender and a
// date, and the chosen newsgroup is a piece of its line, a listed one when
// the line lists one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz_support.h"
#include "news/article_fields.h"
#include "setup/conference_table.h"

namespace {
template <std::size_t N>
void CheckTrimmed(const BoundedText<N>& value, const char* name) {
  if (value.View() != Trim(value.View())) FuzzFinding(std::string(name) + " is not trimmed");
}

bool ListsAListedPiece(std::string_view rest) {
  for (;;) {
    std::size_t comma = rest.find(',');
    std::string_view piece = Trim(rest.substr(0, comma));
    if (!piece.empty() && IsListedConference(piece)) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

void CheckChoice(std::string_view line) {
  std::string_view chosen = ArticleFields.Newsgroup.View();
  if (ArticleFields.NewsgroupsLine.View() != line.substr(0, 255)) FuzzFinding("NewsgroupsLine is not the line");
  if (line.find(chosen) == std::string_view::npos) FuzzFinding("the newsgroup is not a piece of its line");
  std::string_view rest = line.substr(11);
  if (rest.find(',') == std::string_view::npos) return;
  if (chosen.find(',') != std::string_view::npos) FuzzFinding("the newsgroup holds a comma");
  if (ListsAListedPiece(rest) && !IsListedConference(Trim(chosen)))
    FuzzFinding("a listed group was passed over");
}

void Classify(std::string_view line) {
  bool ended_before = ArticleFields.HeaderEnd;
  ClassifyHeaderLine(line);
  const ArticleFieldsRecord& f = ArticleFields;
  CheckTrimmed(f.From, "From");
  CheckTrimmed(f.Subject, "Subject");
  CheckTrimmed(f.Newsgroup, "Newsgroup");
  CheckTrimmed(f.MessageId, "MessageId");
  CheckTrimmed(f.Date, "Date");
  CheckTrimmed(f.ReplyTo, "ReplyTo");
  CheckTrimmed(f.To, "To");
  if (f.Lines < 0) FuzzFinding("Lines is negative");
  if (f.HeaderEnd && !ended_before && (!line.empty() || f.From.Empty() || f.Date.Empty()))
    FuzzFinding("the header ended on a line that cannot end it");
  if (StartsWith(line, "Newsgroups:")) CheckChoice(line);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  ResetConferences();
  FindOrAddConference("comp.a");
  FindOrAddConference("comp.b");
  FindOrAddConference("alt.test");
  ClearArticleFields();
  while (!input.empty()) {
    std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end).substr(0, 255);
    Classify(line);
    // The same bytes as the list of a Newsgroups: line, chosen on a copy of
    // the fields: the header's own state goes on as the lines left it.
    std::string grouped = "Newsgroups:" + std::string(line.substr(0, 244));
    const ArticleFieldsRecord header = ArticleFields;
    ChooseNewsgroup(grouped);
    CheckChoice(grouped);
    ArticleFields = header;
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return 0;
}
