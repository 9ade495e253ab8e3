#include "reply/reply_packet.h"

#include "base/numbers.h"
#include "base/text.h"
#include "packet/qwk_header.h"
#include "reply/header_text.h"

namespace {

std::string FieldText(std::string_view block, std::size_t offset, std::size_t width) {
  return std::string(TrimRight(block.substr(offset, width)));
}

// The decimal number of a field of digits and blanks; false for anything else.
bool FieldNumber(std::string_view field, std::uint64_t& value) {
  std::uint32_t number = 0;
  if (!DecimalValue(Trim(field), number)) return false;
  value = number;
  return true;
}

bool IsPadding(std::string_view block) {
  for (char c : block)
    if (c != ' ' && c != '\0') return false;
  return true;
}

}  // namespace

bool IsPrivateReply(const PacketReply& reply) { return reply.Status == '*' || reply.Status == '+'; }

ReplyPacket ParseReplyPacket(std::string_view bytes, std::string_view bbs_id) {
  ReplyPacket packet;
  if (bytes.empty()) {
    packet.Damage = "the message file is empty";
    return packet;
  }
  if (bytes.size() % QwkBlockBytes != 0) {
    packet.Damage = "its size, " + std::to_string(bytes.size()) + " bytes, is no whole number of " +
                    std::to_string(QwkBlockBytes) + "-byte blocks";
    return packet;
  }
  std::string_view first = bytes.substr(0, QwkBlockBytes);
  std::string_view held = Trim(first);
  held = held.substr(0, held.find_first_of(std::string_view(" \0\r\n", 4)));
  packet.Holds = std::string(held.substr(0, 40));
  packet.ForThisSystem = bytes.size() >= QwkBlockBytes && !held.empty() && SameIgnoringCase(held, Trim(bbs_id));
  if (!packet.ForThisSystem) return packet;

  std::size_t at = QwkBlockBytes;
  int number = 0;
  while (bytes.size() - at >= QwkBlockBytes) {
    std::string_view block = bytes.substr(at, QwkBlockBytes);
    if (IsPadding(block)) {
      for (std::size_t rest = at + QwkBlockBytes; rest < bytes.size(); rest += QwkBlockBytes)
        if (!IsPadding(bytes.substr(rest, QwkBlockBytes))) {
          packet.Damage = "a blank block at byte " + std::to_string(at) + " is followed by more data";
          break;
        }
      break;
    }
    PacketReply r;
    r.Number = ++number;
    r.Status = block[StatusOffset];
    r.Date = FieldText(block, DateOffset, DateWidth);
    r.Time = FieldText(block, TimeOffset, TimeWidth);
    r.To = FieldText(block, ToNameOffset, ToNameWidth);
    r.From = FieldText(block, FromNameOffset, FromNameWidth);
    r.Subject = FieldText(block, SubjectOffset, SubjectWidth);
    std::uint64_t value = 0;
    // Readers write the conference as text in the message-number field and
    // as the 16-bit number; the text, when there is one, is the wider.
    if (FieldNumber(block.substr(MsgNumberOffset, MsgNumberWidth), value)) {
      r.Conference = static_cast<std::uint32_t>(value);
    } else {
      r.Conference = QwkWordAt(reinterpret_cast<const std::uint8_t*>(block.data()), ConferenceOffset);
    }
    if (FieldNumber(block.substr(RefNumberOffset, RefNumberWidth), value)) {
      r.RefNumber = static_cast<std::uint32_t>(value);
    }
    std::uint64_t blocks = 0;
    if (!FieldNumber(block.substr(BlockCountOffset, BlockCountWidth), blocks) || blocks < 1) {
      packet.Refused.push_back({r.Number, r.Subject, "Block count is not a number of blocks: " + HeaderSafe(r.Subject)});
      break;
    }
    std::uint64_t left_blocks = (bytes.size() - at) / QwkBlockBytes;
    if (blocks > left_blocks) {
      packet.Refused.push_back({r.Number, r.Subject, "Reply runs past the end of the packet: " + HeaderSafe(r.Subject)});
      break;
    }
    r.Body = std::string(bytes.substr(at + QwkBlockBytes, (blocks - 1) * QwkBlockBytes));
    at += blocks * QwkBlockBytes;
    packet.Replies.push_back(std::move(r));
  }
  return packet;
}
