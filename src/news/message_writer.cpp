#include "news/message_writer.h"

#include <cstring>

#include "console/screen.h"
#include "news/article_fields.h"
#include "news/name_date.h"
#include "packet/index_feed.h"
#include "packet/message_file.h"
#include "setup/conference_table.h"
#include "setup/run_tally.h"

MessageHeaderValues HeaderValues;
QwkHeaderRecord QwkHeader;
std::uint32_t HeaderPosition = 0;
std::int32_t BodyBytes = 0;
BoundedText<77> StatusText;

namespace {
constexpr std::uint8_t StatusAttr = 0x5F;

// The keyword and the value as one line of at most 255 characters, written
// without joining them first.
void WriteCopy(std::string_view keyword, const BoundedText<255>& value) {
  if (value.Empty()) return;
  std::string_view rest = value.View().substr(0, 255 - keyword.size());
  StreamWrite(MessageFile, keyword.data(), keyword.size());
  WriteBodyLine(rest);
  BodyBytes += static_cast<std::int32_t>(keyword.size());
}

void WriteCopy(const BoundedText<255>& whole_line) {
  if (!whole_line.Empty()) WriteBodyLine(whole_line);
}
}  // namespace

void WriteMessageHeader() {
  const MessageHeaderValues& v = HeaderValues;
  ClearQwkHeader(QwkHeader);
  QwkHeader.Bytes[StatusOffset] = QwkStatusRead;
  PutQwkText(QwkHeader, MsgNumberOffset, MsgNumberWidth, v.MsgNumberText);
  PutQwkText(QwkHeader, DateOffset, DateWidth, v.Date);
  PutQwkText(QwkHeader, TimeOffset, TimeWidth, v.Time);
  PutQwkText(QwkHeader, ToNameOffset, ToNameWidth, v.ToName);
  PutQwkText(QwkHeader, FromNameOffset, FromNameWidth, v.FromName);
  PutQwkText(QwkHeader, SubjectOffset, SubjectWidth, v.Subject);
  PutQwkText(QwkHeader, BlockCountOffset, BlockCountWidth, NumberText(v.BlockCount, NumberForm::Signed32));
  QwkHeader.Bytes[ActiveFlagOffset] = QwkActive;
  PutQwkWord(QwkHeader, ConferenceOffset, v.Conference);
  PutQwkWord(QwkHeader, LogicalNumberOffset, MessageCounter);
  QwkHeader.Bytes[NetTagOffset] = 0;
  HeaderPosition = StreamPosition(MessageFile);
  StreamWrite(MessageFile, QwkHeader.Bytes, sizeof QwkHeader.Bytes);
  if (MessageFile.Error) StopOnMessageWriteError();
}

void BeginMessage() {
  // Provisional: it reserves the block and fixes HeaderPosition. The stream
  // keeps it buffered from here on (never the finished message before it),
  // so that the final header is patched in memory.
  MessageFile.KeepFrom = StreamPosition(MessageFile);
  WriteMessageHeader();
  const ArticleFieldsRecord& f = ArticleFields;
  WriteCopy("Date: ", f.Date);
  WriteCopy(f.NewsgroupsLine);
  WriteCopy("From: ", f.From);
  WriteCopy("To: ", f.To);
  WriteCopy("Subject: ", f.Subject);
  WriteCopy("Reply-To: ", f.ReplyTo);
  WriteCopy("Message-ID: ", f.MessageId);
  WriteCopy(f.ReferencesLine);
  WriteBodyLine({});

  MessageHeaderValues& v = HeaderValues;
  v.FromName = SenderName(f.From);
  if (f.To.Empty()) v.ToName = "ALL";
  else v.ToName = DisplayName(f.To);
  v.Subject = f.Subject;
  v.Conference = f.Newsgroup.Empty() ? 0 : FindOrAddConference(f.Newsgroup);
  v.ConferenceText = NumberText(v.Conference, NumberForm::Unsigned16);
  DateAndTime when = ConvertDate(f.Date);
  v.Date = when.Date;
  v.Time = when.Time;
}

void FinishMessage() {
  StatusText = "Messages Processed: ";
  StatusText += NumberText(MessageCounter, NumberForm::Signed32).View();
  StatusText += " -> ";
  StatusText += ArticleFields.Newsgroup.View();
  StatusText += " (";
  StatusText += HeaderValues.ConferenceText.View();
  StatusText += ")";
  char line[78];
  std::memset(line, ' ', sizeof line);
  std::memcpy(line + 1, StatusText.Data, StatusText.Size());
  WriteAt(2, 23, StatusAttr, std::string_view(line, sizeof line));

  std::int32_t fill = (128 - BodyBytes % 128) % 128;
  if (fill) {
    std::uint8_t blanks[QwkBlockBytes];
    std::memset(blanks, ' ', sizeof blanks);
    StreamWrite(MessageFile, blanks, static_cast<std::size_t>(fill));
    BodyBytes += fill;
  }
  if (MessageFile.Error) StopOnMessageWriteError();

  HeaderValues.BlockCount = static_cast<std::uint32_t>(BodyBytes) / 128 + 1;
  StreamSeek(MessageFile, HeaderPosition);
  WriteMessageHeader();
  StreamSeek(MessageFile, StreamSize(MessageFile));
  NoteIndexedMessage(HeaderPosition / QwkBlockBytes + 1, QwkHeader);
  TallyMessage(HeaderValues.Conference);
}

void ResetMessageWriterForTests() {
  HeaderValues = MessageHeaderValues{};
  ClearQwkHeader(QwkHeader);
  HeaderPosition = 0;
  BodyBytes = 0;
  StatusText.Clear();
}
