#include "news/message_writer.h"

#include <charconv>
#include <cstring>

#include "base/text.h"
#include "console/status_line.h"
#include "news/article_fields.h"
#include "news/name_date.h"
#include "packet/index_feed.h"
#include "packet/message_file.h"
#include "setup/conference_table.h"
#include "setup/run_tally.h"

MessageWriterRecord Writer;

namespace {

void PutBlockCount() {
  char count[12];
  const auto blocks = static_cast<std::int32_t>(Writer.HeaderValues.BlockCount);
  char* count_end = std::to_chars(count, count + sizeof count, blocks).ptr;
  PutQwkField(Writer.QwkHeader, BlockCountOffset, BlockCountWidth,
              std::string_view(count, static_cast<std::size_t>(count_end - count)));
}

// The header before any message: blank fields and the kept numbers.
void BuildFirstHeader() {
  const MessageHeaderValues& v = Writer.HeaderValues;
  ClearQwkHeader(Writer.QwkHeader);
  Writer.QwkHeader.Bytes[StatusOffset] = QwkStatusRead;
  PutBlockCount();
  Writer.QwkHeader.Bytes[ActiveFlagOffset] = QwkActive;
  PutQwkWord(Writer.QwkHeader, ConferenceOffset, v.Conference);
  Writer.QwkHeader.Bytes[NetTagOffset] = 0;
  Writer.HeaderBuilt = true;
}

// The message's number and logical number.
void PutNumbers() {
  if (!Writer.HeaderBuilt) BuildFirstHeader();
  PutQwkField(Writer.QwkHeader, MsgNumberOffset, MsgNumberWidth, Writer.HeaderValues.MsgNumberText);
  PutQwkWord(Writer.QwkHeader, LogicalNumberOffset, PacketFiles.MessageCounter);
}

inline void PutHeaderBlock() {
  Writer.HeaderPosition = StreamPosition(PacketFiles.Messages);
  if (std::uint8_t* room = StreamRoom(PacketFiles.Messages, QwkBlockBytes)) {
    std::memcpy(room, Writer.QwkHeader.Bytes, QwkBlockBytes);
    StreamCommit(PacketFiles.Messages, QwkBlockBytes);
    return;
  }
  StreamWrite(PacketFiles.Messages, Writer.QwkHeader.Bytes, sizeof Writer.QwkHeader.Bytes);
  if (PacketFiles.Messages.Error) StopOnMessageWriteError();
}

constexpr std::string_view StatusPrefix = " Messages Processed: ";

// The keyword and the value as one line of at most 255 characters, written
// without joining them first.
void WriteCopy(std::string_view keyword, const BoundedText<255>& value) {
  if (value.Empty()) return;
  std::string_view rest = value.View().substr(0, 255 - keyword.size());
  StreamWrite(PacketFiles.Messages, keyword.data(), keyword.size());
  WriteBodyLine(rest);
  Writer.BodyBytes += static_cast<std::int32_t>(keyword.size());
}

void WriteCopy(const BoundedText<255>& whole_line) {
  if (!whole_line.Empty()) WriteBodyLine(whole_line);
}

// The copies made straight in the stream's free space when it holds them
// all, as most messages find it: one test of room for all of them.
constexpr std::size_t CopiesRoom = 8 * (255 + 1) + 1;

std::uint8_t* PutValue(std::uint8_t* out, const BoundedText<255>& value, std::size_t n) {
  std::memcpy(out, value.Data, n);
  out[n] = QwkLineEnd;
  return out + n + 1;
}

template <std::size_t K>
std::uint8_t* PutCopy(std::uint8_t* out, const char (&keyword)[K], const BoundedText<255>& value) {
  constexpr std::size_t kw = K - 1;
  if (value.Empty()) return out;
  std::memcpy(out, keyword, kw);
  std::size_t n = value.Size() < 255 - kw ? value.Size() : 255 - kw;
  return PutValue(out + kw, value, n);
}

std::uint8_t* PutCopy(std::uint8_t* out, const BoundedText<255>& whole_line) {
  return whole_line.Empty() ? out : PutValue(out, whole_line, whole_line.Size());
}

void WriteCopies() {
  const ArticleFieldsRecord& f = ArticleFields;
  if (std::uint8_t* room = StreamRoom(PacketFiles.Messages, CopiesRoom)) {
    std::uint8_t* p = room;
    p = PutCopy(p, "Date: ", f.Date);
    p = PutCopy(p, f.NewsgroupsLine);
    p = PutCopy(p, "From: ", f.From);
    p = PutCopy(p, "To: ", f.To);
    p = PutCopy(p, "Subject: ", f.Subject);
    p = PutCopy(p, "Reply-To: ", f.ReplyTo);
    p = PutCopy(p, "Message-ID: ", f.MessageId);
    p = PutCopy(p, f.ReferencesLine);
    *p++ = QwkLineEnd;
    StreamCommit(PacketFiles.Messages, static_cast<std::size_t>(p - room));
    Writer.BodyBytes += static_cast<std::int32_t>(p - room);
    return;
  }
  WriteCopy("Date: ", f.Date);
  WriteCopy(f.NewsgroupsLine);
  WriteCopy("From: ", f.From);
  WriteCopy("To: ", f.To);
  WriteCopy("Subject: ", f.Subject);
  WriteCopy("Reply-To: ", f.ReplyTo);
  WriteCopy("Message-ID: ", f.MessageId);
  WriteCopy(f.ReferencesLine);
  WriteBodyLine({});
}
}  // namespace

void ShowStatus() {
  const MessageHeaderValues& v = Writer.HeaderValues;
  char line[StatusLineWidth];
  std::size_t used = 0;
  auto put = [&](std::string_view piece) {
    std::size_t n = piece.size() < sizeof line - used ? piece.size() : sizeof line - used;
    std::memcpy(line + used, piece.data(), n);
    used += n;
  };
  put(StatusPrefix);
  if (v.MsgNumber == PacketFiles.MessageCounter) put(v.MsgNumberText);
  else put(NumberText(PacketFiles.MessageCounter, NumberForm::Signed32));
  put(" -> ");
  put(ArticleFields.Newsgroup);
  put(" (");
  put(v.ConferenceText);
  put(")");
  // The prefix's first blank is the status line's own.
  ShowStatusLine(std::string_view(line + 1, used - 1));
}

void SetMessageNumberText() {
  MessageHeaderValues& v = Writer.HeaderValues;
  BoundedText<7>& t = v.MsgNumberText;
  if (PacketFiles.MessageCounter == 0 || v.MsgNumber + 1 != PacketFiles.MessageCounter || t.Empty()) {
    t = NumberText(PacketFiles.MessageCounter, NumberForm::Unsigned16);
  } else {
    std::size_t i = t.Size();
    while (i > 0 && t[i - 1] == '9') t[--i] = '0';
    if (i > 0) {
      ++t[i - 1];
    } else {
      BoundedText<7> longer = "1";
      longer += t.View();
      t = longer;
    }
  }
  v.MsgNumber = PacketFiles.MessageCounter;
}

void BeginMessage(std::string_view leading) {
  // Provisional: the final header of the message before with this message's
  // numbers. It reserves the block and fixes HeaderPosition. The stream
  // keeps it buffered from here on (never the finished message before it),
  // so that the final header is patched in memory.
  PacketFiles.Messages.KeepFrom = StreamPosition(PacketFiles.Messages);
  PutNumbers();
  PutHeaderBlock();
  while (!leading.empty()) WriteBodyLine(TakeLine(leading));
  WriteCopies();

  const ArticleFieldsRecord& f = ArticleFields;
  MessageHeaderValues& v = Writer.HeaderValues;
  PutQwkField(Writer.QwkHeader, FromNameOffset, FromNameWidth, SenderName(f.From));
  if (f.To.Empty()) PutQwkField(Writer.QwkHeader, ToNameOffset, ToNameWidth, "ALL");
  else PutQwkField(Writer.QwkHeader, ToNameOffset, ToNameWidth, DisplayName(f.To));
  PutQwkField(Writer.QwkHeader, SubjectOffset, SubjectWidth, f.Subject);
  std::uint16_t conference = f.Newsgroup.Empty() ? 0 : FindOrAddConference(f.Newsgroup);
  if (conference != v.Conference || v.ConferenceText.Empty()) {
    BoundedText<7>& text = v.ConferenceText;
    text.Length = static_cast<unsigned char>(std::to_chars(text.Data, text.Data + sizeof text.Data, conference).ptr - text.Data);
  }
  v.Conference = conference;
  PutQwkWord(Writer.QwkHeader, ConferenceOffset, conference);
  DateAndTime when = ConvertDate(f.Date);
  PutQwkField(Writer.QwkHeader, DateOffset, DateWidth, when.Date);
  PutQwkField(Writer.QwkHeader, TimeOffset, TimeWidth, when.Time);
}

void FinishMessage() {
  ShowStatus();

  std::int32_t fill = (128 - Writer.BodyBytes % 128) % 128;
  if (fill) {
    std::uint8_t blanks[QwkBlockBytes];
    std::memset(blanks, ' ', sizeof blanks);
    StreamWrite(PacketFiles.Messages, blanks, static_cast<std::size_t>(fill));
    Writer.BodyBytes += fill;
  }
  if (PacketFiles.Messages.Error) StopOnMessageWriteError();

  Writer.HeaderValues.BlockCount = static_cast<std::uint32_t>(Writer.BodyBytes) / 128 + 1;
  PutBlockCount();
  // The header is still buffered unless the message took more than half the
  // buffer; then it is rewritten in the file.
  if (std::uint8_t* at = StreamBufferedAt(PacketFiles.Messages, Writer.HeaderPosition, QwkBlockBytes)) {
    std::memcpy(at, Writer.QwkHeader.Bytes, QwkBlockBytes);
  } else {
    StreamSeek(PacketFiles.Messages, Writer.HeaderPosition);
    PutHeaderBlock();
  }
  StreamSeek(PacketFiles.Messages, StreamSize(PacketFiles.Messages));
  NoteIndexedMessage(Writer.HeaderPosition / QwkBlockBytes + 1, Writer.QwkHeader);
  TallyMessage(Writer.HeaderValues.Conference);
}

void StartMessageWriter() {
  Writer = {};
  ClearQwkHeader(Writer.QwkHeader);
}
