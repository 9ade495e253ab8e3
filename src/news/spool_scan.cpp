#include "news/spool_scan.h"

#include <string>

#include "dos/dos_error.h"
#include "io/debug_output.h"
#include "news/article_fields.h"
#include "news/message_writer.h"
#include "news/name_date.h"
#include "news/spool_reader.h"
#include "packet/message_file.h"

MemoryBlock SpoolBuffer = nullptr;
std::int32_t BodyLines = 0;

namespace {
BoundedText<7> MessageNumberText() { return NumberText(MessageCounter, NumberForm::Unsigned16); }

// A message must not need more blocks than its count field can hold: the
// article is cut at the last body line that fits.
bool LineFits(std::size_t length) {
  return static_cast<std::int64_t>(BodyBytes) + static_cast<std::int64_t>(length) + 1 <= MaxBodyBytes;
}
}  // namespace

bool IsSeparatorLine(std::string_view line) {
  if (line.size() < 5 || line[0] != 'F' || line.substr(0, 5) != "From ") return false;
  std::string_view rest = line.substr(5);
  return rest.find('9') != std::string_view::npos && rest.find_first_of(".:!") != std::string_view::npos;
}

void ConvertArticle() {
  ++MessageCounter;
  ClearArticleFields();
  HeaderValues.MsgNumberText = MessageNumberText();
  BodyBytes = 0;

  do {
    ReadSpoolLine(255);
    ClassifyHeaderLine(CurrentLine);
  } while (!SpoolAtEnd() && !ArticleFields.HeaderEnd);

  BodyLines = 0;
  if (SpoolAtEnd()) return;
  BeginMessage();
  ReadSpoolLine(255);
  bool cut = false;
  for (;;) {
    ++BodyLines;
    if (!cut && !LineFits(CurrentLine.Size())) cut = true;
    if (!cut) WriteBodyLine(CurrentLine);
    if (SpoolAtEnd()) return;
    ReadSpoolLine(255);
    if (ArticleFields.Lines > 0 && BodyLines >= ArticleFields.Lines) return;
    // Most lines do not begin with "F": the full test only for those that do.
    if (CurrentLine.Size() >= 5 && CurrentLine[0] == 'F' && IsSeparatorLine(CurrentLine)) return;
  }
}

void ConvertSpoolFile(std::string_view path) {
  SpoolPath = path;
  if (int error = OpenSpoolFile(SpoolPath)) {
    WriteDebugLine("Cannot read spool file " + SpoolPath + ": " + DosErrorReason(error) + " (DOS error " +
                   std::to_string(error) + "); passed over");
    return;
  }
  do {
    ConvertArticle();
    if (BodyBytes > 0) FinishMessage();
  } while (!SpoolAtEnd());
  CloseSpoolFile();
}
