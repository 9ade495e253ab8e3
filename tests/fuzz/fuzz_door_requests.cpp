// What a reader asks of the door, on arbitrary bytes: TODOOR.EXT text, and
// the same bytes as the message file of a reply packet whose messages to the
// door are read. Every request names a group or pattern without blanks or
// controls, and no more than the limit is taken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "reply/door_requests.h"
#include "reply/reply_packet.h"

namespace {
void Check(const DoorRequest& r) {
  bool area = r.Ask == DoorAsk::AddArea || r.Ask == DoorAsk::DropArea;
  if (area && !r.Text.empty()) FuzzFinding("an area request holds text");
  if (!area && r.Text.empty()) FuzzFinding("a request names no group");
  for (char c : r.Text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 127) FuzzFinding("a group name holds a blank or control");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<DoorRequest> requests = ParseToDoorExt(input);
  if (requests.size() > MaxDoorRequests) FuzzFinding("too many requests");
  for (const DoorRequest& r : requests) {
    Check(r);
    if (r.Conference > 65535) FuzzFinding("a conference number past 65535");
  }
  ReplyPacket packet = ParseReplyPacket(input, "HOMEBBS");
  for (const PacketReply& reply : packet.Replies) {
    std::vector<DoorRequest> asked = DoorMessageRequests(reply);
    if (!asked.empty() && !IsDoorMessage(reply)) FuzzFinding("requests from a message not to the door");
    if (asked.size() > MaxDoorRequests) FuzzFinding("too many requests in one message");
    for (const DoorRequest& r : asked) Check(r);
  }
  return 0;
}
