#pragma once
// What a reader asks of the door itself in its reply packet: the lines
// "AREA n flags" of TODOOR.EXT (QWKE offline configuration), and messages
// addressed to the door's control name: subject ADD or DROP in the
// conference to add or drop (the plain-QWK form), or, in conference 0,
// lines "SUBSCRIBE group", "UNSUBSCRIBE group" and "LIST pattern". None of
// these messages is a reply to be posted or mailed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reply/reply_packet.h"

enum class DoorAsk { AddArea, DropArea, Subscribe, Unsubscribe, List };

struct DoorRequest {
  DoorAsk Ask = DoorAsk::AddArea;
  std::uint32_t Conference = 0;  // AddArea and DropArea
  std::string Text;              // the group or the pattern of the others
  bool operator==(const DoorRequest&) const = default;
};

// The most requests taken from one reply packet; the rest is passed over.
constexpr std::size_t MaxDoorRequests = 1000;

// TODOOR.EXT: "AREA n a|p|g" adds conference n, "AREA n D" drops it; other
// lines are passed over, and so is an AREA line that does not read.
std::vector<DoorRequest> ParseToDoorExt(std::string_view text);
// True for a message to the door rather than a reply.
bool IsDoorMessage(const PacketReply& reply);
// The requests of one such message.
std::vector<DoorRequest> DoorMessageRequests(const PacketReply& reply);
