#pragma once
// The message file of a reply packet (BBSID.MSG): a first block holding the
// packet identifier, then each reply as a 128-byte header and its body
// blocks, in the layout of the packet's own messages.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PacketReply {
  int Number = 0;  // its place in the packet, from 1
  char Status = ' ';
  std::uint32_t Conference = 0;
  std::string Date;     // "MM-DD-YY" as written
  std::string Time;     // "HH:MM" as written
  std::string To;       // the 25-character fields, trailing blanks removed
  std::string From;
  std::string Subject;
  std::uint32_t RefNumber = 0;  // the original's message number; 0: none
  std::string Body;             // the body blocks as they are
};

// A reply that cannot be converted: its number, its subject and why.
struct RefusedReply {
  int Number = 0;
  std::string Subject;
  std::string Reason;
};

struct ReplyPacket {
  // Why the bytes cannot be a whole packet ("" when they can): a reader
  // still writing it, or a file cut short, must not lose its later replies.
  std::string Damage;
  std::string Holds;  // the identifier the first block holds
  bool ForThisSystem = false;
  std::vector<PacketReply> Replies;
  std::vector<RefusedReply> Refused;
};

// True for the private statuses "*" and "+".
bool IsPrivateReply(const PacketReply& reply);
// The replies of the message file, for the packet identifier bbs_id. Nothing
// of the bytes is trusted: a block count that is not a number, below 1 or
// running past the end refuses that reply and ends the walk. Every byte is
// accounted for: a size that is no whole number of blocks, or a blank block
// (the padding some readers leave) followed by more than blank blocks, is
// Damage.
ReplyPacket ParseReplyPacket(std::string_view bytes, std::string_view bbs_id);
