#pragma once
// What the replies answer: the packet BBSID.QWK that the reader opened. Its
// CONTROL.DAT names the conferences by number; its MESSAGES.DAT holds the
// originals, each with copies of its header lines at the top of the body.
// MESSAGES.DAT is read as a stream and only the originals asked for are kept,
// so memory stays small for any packet size.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

struct OriginalMessage {
  std::string SubjectField;  // the 25-character header field
  std::string Date;          // values of the header copies ("" when absent)
  std::string Newsgroups;
  std::string From;
  std::string To;
  std::string Subject;
  std::string ReplyTo;
  std::string MessageId;
  std::string References;
};

// (conference, message number)
using MessageKey = std::pair<std::uint32_t, std::uint32_t>;

struct OriginalPacket {
  bool Present = false;  // a packet was read
  std::map<std::uint32_t, std::string> Conferences;
  std::map<MessageKey, OriginalMessage> Originals;
};

// The conference numbers and names of a CONTROL.DAT.
std::map<std::uint32_t, std::string> ParseControlDat(std::string_view bytes);

// MESSAGES.DAT fed in pieces of any size; the originals named in Wanted are
// kept (the first of a number when a file holds it twice).
struct MessageScan {
  std::set<MessageKey> Wanted;
  std::map<MessageKey, OriginalMessage>* Found = nullptr;
  // internal state
  std::string Header;
  std::string Body;
  std::uint64_t BodyLeft = 0;
  bool Keep = false;
  bool Skipped = false;  // the packet header block is behind
  bool Broken = false;   // a header that is no message header: the rest is left
  MessageKey Key{};
};
void ScanMessages(MessageScan& scan, const std::uint8_t* bytes, std::size_t count);
void EndMessageScan(MessageScan& scan);

// The header copies of a body, up to its first empty line.
OriginalMessage OriginalFromBody(std::string_view subject_field, std::string_view body);
