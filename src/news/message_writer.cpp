#include "news/message_writer.h"

#include <charconv>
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

namespace {
constexpr std::uint8_t StatusAttr = 0x5F;

// QwkHeader was built from HeaderValues as they are still, but for the
// message number, which the next provisional header alone changes.
bool HeaderHoldsValues = false;

void PutHeaderBlock() {
  HeaderPosition = StreamPosition(MessageFile);
  StreamWrite(MessageFile, QwkHeader.Bytes, sizeof QwkHeader.Bytes);
  if (MessageFile.Error) StopOnMessageWriteError();
}

// The final header of the message before with this message's numbers: the
// provisional header, which is that built from the values, without
// building it again.
void WriteProvisionalHeader() {
  if (!HeaderHoldsValues || HeaderValues.MsgNumber != MessageCounter) return WriteMessageHeader();
  std::memset(QwkHeader.Bytes + MsgNumberOffset, ' ', MsgNumberWidth);
  PutQwkText(QwkHeader, MsgNumberOffset, MsgNumberWidth, HeaderValues.MsgNumberText);
  PutQwkWord(QwkHeader, LogicalNumberOffset, MessageCounter);
  PutHeaderBlock();
}

// " Messages Processed: N -> group (conference)" on row 23, made in place.
void ShowStatus() {
  const MessageHeaderValues& v = HeaderValues;
  char line[78];
  std::memset(line, ' ', sizeof line);
  char* p = line + 1;
  char* const end = line + sizeof line;
  auto add = [&](std::string_view piece) {
    std::size_t n = piece.size() < static_cast<std::size_t>(end - p) ? piece.size() : static_cast<std::size_t>(end - p);
    std::memcpy(p, piece.data(), n);
    p += n;
  };
  add("Messages Processed: ");
  BoundedText<12> number = v.MsgNumber == MessageCounter ? BoundedText<12>(v.MsgNumberText)
                                                          : NumberText(MessageCounter, NumberForm::Signed32);
  add(number);
  add(" -> ");
  add(ArticleFields.Newsgroup);
  add(" (");
  add(v.ConferenceText);
  add(")");
  WriteAt(2, 23, StatusAttr, std::string_view(line, sizeof line));
}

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
  char count[12];
  char* count_end = std::to_chars(count, count + sizeof count, static_cast<std::int32_t>(v.BlockCount)).ptr;
  PutQwkText(QwkHeader, BlockCountOffset, BlockCountWidth, std::string_view(count, count_end - count));
  QwkHeader.Bytes[ActiveFlagOffset] = QwkActive;
  PutQwkWord(QwkHeader, ConferenceOffset, v.Conference);
  PutQwkWord(QwkHeader, LogicalNumberOffset, MessageCounter);
  QwkHeader.Bytes[NetTagOffset] = 0;
  HeaderHoldsValues = true;
  PutHeaderBlock();
}

void SetMessageNumberText() {
  MessageHeaderValues& v = HeaderValues;
  BoundedText<7>& t = v.MsgNumberText;
  if (MessageCounter == 0 || v.MsgNumber + 1 != MessageCounter || t.Empty()) {
    t = NumberText(MessageCounter, NumberForm::Unsigned16);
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
  v.MsgNumber = MessageCounter;
}

void BeginMessage() {
  // Provisional: it reserves the block and fixes HeaderPosition. The stream
  // keeps it buffered from here on (never the finished message before it),
  // so that the final header is patched in memory.
  MessageFile.KeepFrom = StreamPosition(MessageFile);
  WriteProvisionalHeader();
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
  HeaderHoldsValues = false;
  v.FromName = SenderName(f.From);
  if (f.To.Empty()) v.ToName = "ALL";
  else v.ToName = DisplayName(f.To);
  v.Subject = f.Subject;
  std::uint16_t conference = f.Newsgroup.Empty() ? 0 : FindOrAddConference(f.Newsgroup);
  if (conference != v.Conference || v.ConferenceText.Empty())
    v.ConferenceText = NumberText(conference, NumberForm::Unsigned16);
  v.Conference = conference;
  DateAndTime when = ConvertDate(f.Date);
  v.Date = when.Date;
  v.Time = when.Time;
}

void FinishMessage() {
  ShowStatus();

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
  HeaderHoldsValues = false;
}
