#pragma once
// Reply packets for the tests, built byte by byte as QWK readers write them:
// BBSID.MSG is a first 128-byte block holding the packet identifier
// (blank-padded), then each reply as a 128-byte header and its body in
// 128-byte blocks. The header, by offset:
//     0  status (" " public, "*" private, "+" private and read ...)
//     1  the conference number as text (7, left-aligned; readers put it in
//        the message-number field of a reply)
//     8  date "MM-DD-YY"     16  time "HH:MM"
//    21  To    46  From    71  Subject  (25 each, blank-padded, cut at 25)
//    96  password (12)    108  reference number (8, the original's number)
//   116  block count (6, counting the header)
//   122  active flag (225)   123  conference number, 16-bit little-endian
//   125  logical message number (2)   127  network tag (1); blanks, as
//        MultiMail writes them
// The body's lines each end with byte 227; the last block is blank-filled.
// Every field can be set to a wrong value, so tests can build the faults of
// broken readers as easily as the good packets.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ReplyMessage {
  char Status = ' ';
  int Conference = 1;
  std::string Date = "04-05-93";  // MM-DD-YY
  std::string Time = "13:45";     // HH:MM
  std::string To = "ALL";
  std::string From = "JOHN DOE";
  std::string Subject = "Test reply";
  std::string Password;
  long Reference = 0;  // 0: answers no original
  // The body's lines; each is followed by byte 227.
  std::vector<std::string> Lines;
  // When set, the body's bytes exactly (line ends included) instead of Lines.
  std::optional<std::string> RawBody;
  // When set, the block count written instead of the true one.
  std::optional<long> BlockCount;
  // When set, the text of the message-number field instead of the conference,
  // and of the reference-number field instead of Reference (MultiMail puts
  // a blank before each number).
  std::optional<std::string> NumberField;
  std::optional<std::string> ReferenceField;
  unsigned char Active = 225;
};

// The body bytes of the reply, before blank-filling.
std::string ReplyBodyBytes(const ReplyMessage& reply);
// The number of 128-byte blocks the reply takes, header included.
long ReplyBlocks(const ReplyMessage& reply);
// The reply's 128-byte header.
std::string ReplyHeaderBlock(const ReplyMessage& reply);
// The header and the blank-filled body blocks.
std::string ReplyRecord(const ReplyMessage& reply);
// The whole BBSID.MSG: the identifier block, then every reply.
std::string BuildReplyMessages(const std::string& packet_id, const std::vector<ReplyMessage>& replies);

// Zips the members (name, bytes) into the archive at rep_path (replaced when
// it exists) with the zip program, without directory names. "" when it was
// made, else what went wrong.
std::string ZipReplyPacket(const std::string& rep_path,
                           const std::vector<std::pair<std::string, std::string>>& members);
// The usual packet: BBSID.MSG built from the replies, zipped into rep_path.
std::string WriteReplyPacket(const std::string& rep_path, const std::string& packet_id,
                             const std::vector<ReplyMessage>& replies);
