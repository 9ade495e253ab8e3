#pragma once
// One reply of a reply packet as a news article or a mail message, in
// memory: the headers, the body, and the name of the file it goes to.
#include <cstdint>
#include <map>
#include <string>

#include "os/clock.h"
#include "reply/original_packet.h"
#include "reply/reply_packet.h"
#include "reply/reply_settings.h"

// What every reply of a run is converted with.
struct ReplyRun {
  std::string BbsId;
  std::string UserName;
  ReplySettingsRecord Settings;
  // Conference names by number, as the packet that the reader opened has them.
  std::map<std::uint32_t, std::string> Conferences;
  // The conference list of this run: numbers 1 to its length keep their
  // meaning from one packet to the next.
  std::map<std::uint32_t, std::string> ListNames;
  const std::map<MessageKey, OriginalMessage>* Originals = nullptr;
  // The packet was made before the reply packet was saved: a reply that
  // answers no original (a new thread) is taken to use its numbers.
  bool PacketBeforeReplies = false;
  LocalTime RunTime{};  // for a reply without a valid date
};

struct ConvertedReply {
  bool IsMail = false;
  std::uint32_t Conference = 0;
  std::string ConferenceName;
  std::string Digest;    // hexadecimal; names the file and the Message-ID
  std::string FileName;  // DIGEST.art or DIGEST.mail
  std::string Text;      // the whole file, LF line ends
};

constexpr const char* UserAgentText = "ZT/1.01";

// False, with the reason, for a reply that cannot be converted.
bool ConvertReply(const ReplyRun& run, const PacketReply& reply, ConvertedReply& out, std::string& reason);
