#pragma once
// An independent reading of MESSAGES.DAT for the index tests: the messages
// found by walking the block counts, and the index records they call for.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/packet_fixture.h"

struct PacketEntry {
  std::uint32_t Record;  // block number of the header, the first block being 1
  std::uint16_t Conference;
  std::string ToName, Subject;  // the 25-character fields as stored
};

// The messages of the file (read by WalkBlockCounts); a failure is added
// when the block counts do not walk the file exactly to its end.
std::vector<PacketEntry> WalkPacket(std::string_view bytes);

// The notes the conversion makes of each message it writes (index_feed),
// made instead from the messages of the file at path as WalkBlockCounts
// finds them, for index tests of packets made by hand; BuildIndexes then
// takes them. user decides which messages are personal.
void NoteWalkedMessages(const std::string& path, const std::string& user);

struct ExpectedIndexes {
  std::map<std::uint16_t, std::vector<NdxEntry>> Conferences;  // non-empty only
  std::vector<NdxEntry> Personal;
};

// Conference indexes leave out the cancel messages; the personal index takes
// the To names that sound like the user.
ExpectedIndexes IndexesFor(const std::vector<PacketEntry>& messages, const std::string& user);

// Every NDX file of dir against the expectation: the right names, no empty
// file, the records in file order.
void ExpectIndexFiles(const std::string& dir, const ExpectedIndexes& expected);
