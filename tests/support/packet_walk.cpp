#include "support/packet_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/text.h"
#include "packet/index_feed.h"
#include "packet/ndx_record.h"
#include "packet/qwk_header.h"
#include "packet/sound_code.h"
#include "support/message_file_walk.h"

std::vector<PacketEntry> WalkPacket(std::string_view bytes) {
  std::string fault;
  std::vector<PacketEntry> messages;
  for (const WalkedMessage& m : WalkBlockCounts(bytes, &fault))
    messages.push_back({m.Record, m.Conference, m.Header.substr(21, 25), m.Header.substr(71, 25)});
  EXPECT_EQ(fault, "") << "block counts do not walk the file to its end";
  return messages;
}

void NoteWalkedMessages(const std::string& path, const std::string& user) {
  StartIndexFeed(true, user);
  for (const WalkedMessage& m : WalkBlockCounts(ReadFileImage(path))) {
    QwkHeaderRecord header;
    std::memcpy(header.Bytes, m.Header.data(), sizeof header.Bytes);
    NoteIndexedMessage(m.Record, header);
  }
}

ExpectedIndexes IndexesFor(const std::vector<PacketEntry>& messages, const std::string& user) {
  ExpectedIndexes expected;
  std::string user_code = SoundCode(user);
  for (const PacketEntry& m : messages) {
    // Conference 300 is stored as byte 0, while the map key, and so the file name, keeps 300.
    auto byte = static_cast<std::uint8_t>(m.Conference <= 255 ? m.Conference : 0);
    if (m.Subject.find("cmsg cancel <") == std::string::npos) expected.Conferences[m.Conference].push_back({m.Record, byte});
    if (SoundCode(UpperCase(m.ToName)) == user_code) expected.Personal.push_back({m.Record, byte});
  }
  return expected;
}

void ExpectIndexFiles(const std::string& dir, const ExpectedIndexes& expected) {
  std::vector<std::string> found, wanted;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (e.path().extension() != ".NDX") continue;
    found.push_back(name);
    if (name == "PERSONAL.NDX") {
      EXPECT_EQ(ReadNdxFile(e.path().string()), expected.Personal) << name;
      continue;
    }
    // stoul stops at the dot, so the leading digits of the name give the conference.
    auto conference = static_cast<std::uint16_t>(std::stoul(name));
    auto it = expected.Conferences.find(conference);
    EXPECT_EQ(ReadNdxFile(e.path().string()), it == expected.Conferences.end() ? std::vector<NdxEntry>{} : it->second)
        << name;
  }
  for (const auto& [conference, entries] : expected.Conferences) wanted.push_back(NdxFileName(conference));
  if (!expected.Personal.empty()) wanted.push_back("PERSONAL.NDX");
  std::sort(found.begin(), found.end());
  std::sort(wanted.begin(), wanted.end());
  // Catches what the loop cannot: a missing file, or an unexpected one that is empty.
  EXPECT_EQ(found, wanted) << "in " << dir;
}
