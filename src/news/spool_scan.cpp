#include "news/spool_scan.h"

#include <string>

#include "base/text.h"
#include "io/dos_codes.h"
#include "io/debug_output.h"
#include "news/article_fields.h"
#include "news/body_run.h"
#include "news/mailbox_from_line.h"
#include "news/message_writer.h"
#include "news/mime_body.h"
#include "news/name_date.h"
#include "news/qwke_article.h"
#include "news/spool_reader.h"
#include "packet/message_file.h"
#include "setup/run_tally.h"

MemoryBlock SpoolBuffer = nullptr;

namespace {
// The next body line, mostly a view of the spool buffer that the write
// copies once; a line that is not written is simply passed over.
std::string_view ReadBodyLine() { return ReadSpoolLineView(); }

// How many more lines the body may have by its "Lines:" header: each line
// is read only while fewer than that many have been.
std::int32_t LinesStillWanted() {
  return ArticleFields.Lines > 0 ? ArticleFields.Lines - SpoolReader.BodyLines : INT32_MAX;
}

// A message must not need more blocks than its count field can hold: the
// article is cut at the last body line that fits.
bool LineFits(std::size_t length) {
  return static_cast<std::int64_t>(Writer.BodyBytes) + static_cast<std::int64_t>(length) + 1 <= MaxBodyBytes;
}

// The body bytes that the current message may take before MESSAGES.DAT
// passes the packet's limit. Both the header's place and the limit are
// whole blocks, so the fill of the last block never passes it.
bool LineFitsPacket(std::size_t length) {
  return static_cast<std::int64_t>(Writer.BodyBytes) + static_cast<std::int64_t>(length) + 1 <= SpoolReader.PacketRoom;
}
}  // namespace

bool IsSeparatorLine(std::string_view line) {
  if (line.size() < 5 || line[0] != 'F' || line.substr(0, 5) != "From ") return false;
  std::string_view rest = line.substr(5);
  if (rest.find('9') != std::string_view::npos && rest.find_first_of(".:!") != std::string_view::npos) return true;
  // A mailbox line of any year: the rule above alone missed most dates after 1999.
  return IsMailboxFromLine(line);
}

namespace {
// True when the line just read ends the body: the "Lines:" count reached or
// a separator met (the line is not part of it); the rest of a line cut at
// 255 characters (continues) never separates.
bool BodyEnds(std::string_view line, bool continues) {
  if (ArticleFields.Lines > 0 && SpoolReader.BodyLines >= ArticleFields.Lines) return true;
  return !continues && line.size() >= 5 && line[0] == 'F' && IsSeparatorLine(line);
}

// The body read whole by the same rules (the pieces of a line cut at 255
// characters joined again, so that its encoding decodes), then written
// decoded, each line of more than 255 characters in pieces of 255.
void ConvertDecodedBody(PacketForm& form, std::int64_t room) {
  form.Body.clear();
  std::string_view line = ReadBodyLine();
  for (;;) {
    ++SpoolReader.BodyLines;
    const bool continues = line.size() == 255;
    if (static_cast<std::int64_t>(form.Body.size()) <= room) {
      form.Body += line;
      if (!continues) form.Body += '\n';
    }
    if (SpoolAtEnd()) break;
    line = ReadBodyLine();
    if (BodyEnds(line, continues)) break;
  }
  std::string text = DisplayBody(ArticleFields.ContentType.View(), ArticleFields.TransferEncoding.View(), form.Body);
  KeepLineEnds(text);
  std::string_view rest = text;
  bool cut = SpoolReader.ArticleLeftOut;
  while (!rest.empty() && !cut) {
    std::string_view whole = TakeLine(rest);
    do {
      std::string_view piece = whole.substr(0, 255);
      whole.remove_prefix(piece.size());
      if (!LineFits(piece.size())) cut = true;
      else if (!LineFitsPacket(piece.size())) cut = SpoolReader.ArticleLeftOut = true;
      else WriteBodyLine(piece);
    } while (!whole.empty() && !cut);
  }
}
}  // namespace

void ConvertArticle(PacketForm* form) {
  ++PacketFiles.MessageCounter;
  ClearArticleFields();
  SetMessageNumberText();
  Writer.BodyBytes = 0;

  do {
    ClassifyHeaderLine(ReadSpoolLineView());
  } while (!SpoolAtEnd() && !ArticleFields.HeaderEnd);

  SpoolReader.BodyLines = 0;
  SpoolReader.ArticleLeftOut = false;
  if (SpoolAtEnd()) return;
  const bool qwke = form && form->Qwke;
  if (qwke) DecodeArticleFields();
  BeginMessage(qwke ? LeadingLines() : std::string());
  SpoolReader.PacketRoom = std::int64_t{PacketLimitBytes} - Writer.HeaderPosition - static_cast<std::int64_t>(QwkBlockBytes);
  SpoolReader.ArticleLeftOut = Writer.BodyBytes > SpoolReader.PacketRoom;
  const std::int64_t room = SpoolReader.PacketRoom < MaxBodyBytes ? SpoolReader.PacketRoom : MaxBodyBytes;
  if (qwke) {
    ConvertDecodedBody(*form, room);
    return;
  }
  std::string_view line = ReadBodyLine();
  bool cut = SpoolReader.ArticleLeftOut;
  for (;;) {
    ++SpoolReader.BodyLines;
    // Cut at the count field's limit, the lines before the cut all within
    // the packet's; a line past the packet's limit leaves the article out.
    if (!cut && !LineFits(line.size())) cut = true;
    if (!cut && !LineFitsPacket(line.size())) cut = SpoolReader.ArticleLeftOut = true;
    if (!cut) WriteBodyLine(line);
    if (SpoolAtEnd()) return;
    // A line of 255 characters was cut there: the next one is the rest of
    // the same line, never a separator, or any body could forge a message.
    bool continues = line.size() == 255;
    if (!cut) {
      const std::int32_t taken = TakePlainBodyLines(LinesStillWanted(), room - Writer.BodyBytes);
      SpoolReader.BodyLines += taken;
      if (taken > 0) continues = false;  // the plain lines are shorter than 255
    }
    line = ReadBodyLine();
    if (ArticleFields.Lines > 0 && SpoolReader.BodyLines >= ArticleFields.Lines) return;
    // Most lines do not begin with "F": the full test only for those that do.
    if (!continues && line.size() >= 5 && line[0] == 'F' && IsSeparatorLine(line)) return;
  }
}

namespace {
void ReportSpoolFile(int error, std::string_view what) {
  WriteDebugLine("Cannot read spool file " + SpoolReader.Path + ": " + DosErrorReason(error) + " (DOS error " +
                 std::to_string(error) + "); " + std::string(what));
}
}  // namespace

void ConvertSpoolFile(std::string_view path, PacketForm* form) {
  SpoolReader.Path = path;
  if (int error = OpenSpoolFile(SpoolReader.Path)) {
    ReportSpoolFile(error, "passed over");
    ++RunTally.SpoolFilesPassedOver;
    return;
  }
  do {
    ConvertArticle(form);
    // The article that a failed read cut short is not written: nothing
    // after the failure can be trusted to belong to it.
    if (SpoolReader.ArticleLeftOut || (SpoolReader.File.ReadError && Writer.BodyBytes > 0)) {
      StreamDiscardFrom(PacketFiles.Messages, Writer.HeaderPosition);
      if (SpoolReader.ArticleLeftOut) ++PacketFiles.ArticlesLeftOut;
    } else if (Writer.BodyBytes > 0) {
      FinishMessage();
    }
  } while (!SpoolAtEnd());
  int read_error = SpoolReader.File.ReadError;
  CloseSpoolFile();
  if (read_error) {
    ReportSpoolFile(read_error, "the rest of it passed over");
    ++RunTally.SpoolFilesReadInPart;
  }
}
