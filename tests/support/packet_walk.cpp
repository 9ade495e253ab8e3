#include "support/packet_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/text.h"
#include "packet/ndx_record.h"
#include "packet/sound_code.h"

std::vector<PacketEntry> WalkPacket(std::string_view bytes) {
  std::vector<PacketEntry> messages;
  std::size_t offset = 128;
  while (offset + 128 <= bytes.size()) {
    std::string_view h = bytes.substr(offset, 128);
    std::string digits(Trim(h.substr(116, 6)));
    std::uint32_t blocks = digits.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(digits));
    if (blocks == 0) {
      ADD_FAILURE() << "no block count at offset " << offset;
      return messages;
    }
    auto conference = static_cast<std::uint16_t>(static_cast<unsigned char>(h[123]) |
                                                  (static_cast<unsigned char>(h[124]) << 8));
    messages.push_back({static_cast<std::uint32_t>(offset / 128 + 1), conference, std::string(h.substr(21, 25)),
                        std::string(h.substr(71, 25))});
    offset += 128ull * blocks;
  }
  EXPECT_EQ(offset, bytes.size()) << "block counts do not walk the file to its end";
  return messages;
}

ExpectedIndexes IndexesFor(const std::vector<PacketEntry>& messages, const std::string& user) {
  ExpectedIndexes expected;
  std::string user_code = SoundCode(user);
  for (const PacketEntry& m : messages) {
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
    auto conference = static_cast<std::uint16_t>(std::stoul(name));
    auto it = expected.Conferences.find(conference);
    EXPECT_EQ(ReadNdxFile(e.path().string()), it == expected.Conferences.end() ? std::vector<NdxEntry>{} : it->second)
        << name;
  }
  for (const auto& [conference, entries] : expected.Conferences) wanted.push_back(NdxFileName(conference));
  if (!expected.Personal.empty()) wanted.push_back("PERSONAL.NDX");
  std::sort(found.begin(), found.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(found, wanted) << "in " << dir;
}
