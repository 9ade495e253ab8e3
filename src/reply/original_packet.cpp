#include "reply/original_packet.h"

#include <algorithm>
#include <vector>

#include "base/numbers.h"
#include "base/text.h"
#include "packet/qwk_header.h"

namespace {

// The header copies fill at most eight lines of 256 bytes.
constexpr std::size_t KeptBodyBytes = 4096;

std::vector<std::string_view> TextLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == 26) {
      // Text after the last line end counts as a line only when there is some: "a\r\nb" gives two
      // lines, "a\r\n" one.
      if (i < bytes.size() || i > start) lines.push_back(bytes.substr(start, i - start));
      if (i < bytes.size() && bytes[i] == 26) break;
      if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

bool DigitsOnly(std::string_view text, std::uint32_t& value) { return DecimalValue(Trim(text), value); }

void TakeValue(std::string_view line, std::string_view keyword, std::string& value) {
  if (StartsWith(line, keyword)) value = std::string(Trim(line.substr(keyword.size())));
}

void FinishMessage(MessageScan& scan) {
  if (scan.Keep && scan.Found && !scan.Found->count(scan.Key)) {
    std::string_view header(scan.Header);
    std::string subject(TrimRight(header.substr(SubjectOffset, SubjectWidth)));
    (*scan.Found)[scan.Key] = OriginalFromBody(subject, scan.Body);
  }
  scan.Header.clear();
  scan.Body.clear();
  scan.Keep = false;
}

// A complete header in scan.Header: decide what follows it.
void BeginMessage(MessageScan& scan) {
  std::string_view h(scan.Header);
  std::uint32_t number = 0, blocks = 0;
  if (!DigitsOnly(h.substr(MsgNumberOffset, MsgNumberWidth), number) ||
      !DigitsOnly(h.substr(BlockCountOffset, BlockCountWidth), blocks) || blocks < 1) {
    scan.Broken = true;
    return;
  }
  std::uint32_t conference = QwkWordAt(reinterpret_cast<const std::uint8_t*>(h.data()), ConferenceOffset);
  scan.Key = {conference, number};
  scan.Keep = scan.Wanted.count(scan.Key) > 0;
  // The block count includes the header itself: 3 blocks leave 256 bytes of body.
  scan.BodyLeft = static_cast<std::uint64_t>(blocks - 1) * QwkBlockBytes;
  // A message without a body is finished here, because ScanMessages does so only after consuming
  // body bytes.
  if (scan.BodyLeft == 0) FinishMessage(scan);
}

}  // namespace

std::map<std::uint32_t, std::string> ParseControlDat(std::string_view bytes) {
  std::map<std::uint32_t, std::string> conferences;
  std::vector<std::string_view> lines = TextLines(bytes);
  // Number and name lines alternate from the twelfth line on; the first number line that does not
  // parse ends the list, and a number with no line after it is left out.
  for (std::size_t i = 11; i + 1 < lines.size(); i += 2) {
    std::uint32_t number = 0;
    if (!DigitsOnly(lines[i], number)) break;
    std::string_view name = Trim(lines[i + 1]);
    if (!name.empty() && !conferences.count(number)) conferences[number] = std::string(name);
  }
  return conferences;
}

void ScanMessages(MessageScan& scan, const std::uint8_t* bytes, std::size_t count) {
  const char* p = reinterpret_cast<const char*>(bytes);
  while (count > 0 && !scan.Broken) {
    if (scan.BodyLeft > 0) {
      std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(scan.BodyLeft, count));
      // Bytes past the limit or of an unwanted message are dropped but still counted off below, or
      // the next header would be looked for in the wrong place.
      if (scan.Keep && scan.Body.size() < KeptBodyBytes)
        scan.Body.append(p, std::min(take, KeptBodyBytes - scan.Body.size()));
      scan.BodyLeft -= take;
      p += take;
      count -= take;
      if (scan.BodyLeft == 0) FinishMessage(scan);
      continue;
    }
    std::size_t take = std::min(QwkBlockBytes - scan.Header.size(), count);
    scan.Header.append(p, take);
    p += take;
    count -= take;
    // A header split between two pieces waits in scan.Header for the next call.
    if (scan.Header.size() < QwkBlockBytes) break;
    if (!scan.Skipped) {
      scan.Skipped = true;
      scan.Header.clear();
      continue;
    }
    BeginMessage(scan);
  }
}

void EndMessageScan(MessageScan& scan) {
  // A last message cut short still tells what its header copies say.
  if (scan.BodyLeft > 0) FinishMessage(scan);
  scan.BodyLeft = 0;
}

OriginalMessage OriginalFromBody(std::string_view subject_field, std::string_view body) {
  OriginalMessage m;
  m.SubjectField = std::string(subject_field);
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find(static_cast<char>(QwkLineEnd), start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(start, end - start);
    if (line.empty()) break;
    TakeValue(line, "Date: ", m.Date);
    TakeValue(line, "Newsgroups:", m.Newsgroups);
    TakeValue(line, "From: ", m.From);
    TakeValue(line, "To: ", m.To);
    TakeValue(line, "Subject: ", m.Subject);
    TakeValue(line, "Reply-To: ", m.ReplyTo);
    TakeValue(line, "Message-ID: ", m.MessageId);
    TakeValue(line, "References:", m.References);
    start = end + 1;
  }
  // The copied Subject line is preferred, as the header field has room for only 25 characters.
  if (m.Subject.empty()) m.Subject = m.SubjectField;
  return m;
}
