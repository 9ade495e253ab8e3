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

// The copies made straight in the stream's free space when it holds them
// all, as most messages find it: no test per copy, and each value moved 16
// bytes at a time. The bytes moved past a value's end are read inside its
// 256-byte record and land in the free space, which the next bytes cover.
constexpr std::size_t CopiesRoom = 8 * (255 + 16 + 1) + 1;

std::uint8_t* PutValue(std::uint8_t* out, const BoundedText<255>& value, std::size_t n) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(&value);
  static_assert(sizeof(BoundedText<255>) == 256);
  for (std::size_t i = 0; i < n; i += 16) std::memcpy(out + i, in + i, 16);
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
  if (std::uint8_t* room = StreamRoom(MessageFile, CopiesRoom)) {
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
    StreamCommit(MessageFile, static_cast<std::size_t>(p - room));
    BodyBytes += static_cast<std::int32_t>(p - room);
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
  WriteCopies();
  const ArticleFieldsRecord& f = ArticleFields;

  MessageHeaderValues& v = HeaderValues;
  HeaderHoldsValues = false;
  v.FromName = SenderName(f.From);
  if (f.To.Empty()) v.ToName = "ALL";
  else v.ToName = DisplayName(f.To);
  v.Subject = f.Subject;
  std::uint16_t conference = f.Newsgroup.Empty() ? 0 : FindOrAddConference(f.Newsgroup);
  if (conference != v.Conference || v.ConferenceText.Empty()) {
    char digits[8];
    v.ConferenceText = std::string_view(digits, std::to_chars(digits, digits + sizeof digits, conference).ptr - digits);
  }
  v.Conference = conference;
  DateAndTime when = ConvertDate(f.Date);
  v.Date = when.Date;
  v.Time = when.Time;
}

void FinishMessage() {
  ShowStatus();

  std::int32_t fill = (128 - BodyBytes % 128) % 128;
  if (fill) {
    // A whole block of blanks where the free space holds one: stores of a
    // known size, the bytes past the fill left to the next message.
    if (std::uint8_t* room = StreamRoom(MessageFile, QwkBlockBytes)) {
      std::memset(room, ' ', QwkBlockBytes);
      StreamCommit(MessageFile, static_cast<std::size_t>(fill));
    } else {
      std::uint8_t blanks[QwkBlockBytes];
      std::memset(blanks, ' ', sizeof blanks);
      StreamWrite(MessageFile, blanks, static_cast<std::size_t>(fill));
    }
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
