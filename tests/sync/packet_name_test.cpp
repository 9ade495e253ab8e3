#include "sync/packet_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The first packet takes BBSID.QWK; while that name is held (in any letter
// case), the next takes the number above the highest there, so that the
// names sort as the packets were made and none is used while held.
TEST(PacketName, FirstFreeNameAboveTheHighestHeld) {
  struct Case {
    std::vector<std::string> Held;
    std::string Want;
  } cases[] = {
      {{}, "HOMEBBS.QWK"},
      {{"HOMEBBS.REP", "OTHER.QWK", "HOMEBBS.QWK.bak"}, "HOMEBBS.QWK"},
      {{"HOMEBBS.QWK"}, "HOMEBBS_0002.QWK"},
      {{"homebbs.qwk"}, "HOMEBBS_0002.QWK"},
      {{"HOMEBBS.QWK", "HOMEBBS_0002.QWK", "HOMEBBS_0007.QWK"}, "HOMEBBS_0008.QWK"},
      {{"HOMEBBS.QWK", "homebbs_0003.qwk"}, "HOMEBBS_0004.QWK"},
      // Read and deleted: the first name is free again.
      {{"HOMEBBS_0002.QWK"}, "HOMEBBS.QWK"},
      {{"HOMEBBS.QWK", "HOMEBBS_9999.QWK"}, "HOMEBBS_10000.QWK"},
      // Not numbers of ours.
      {{"HOMEBBS.QWK", "HOMEBBS_-5.QWK", "HOMEBBS_x.QWK", "HOMEBBS_.QWK", "HOMEBBS_12.ZIP", "HOMEBBSX_0009.QWK"},
       "HOMEBBS_0002.QWK"},
  };
  for (const Case& c : cases) {
    std::string held;
    for (const std::string& name : c.Held) held += name + " ";
    EXPECT_EQ(NewPacketName(c.Held, "HOMEBBS"), c.Want) << held;
  }
  // The sort order of what it gives is the order of making.
  std::vector<std::string> made;
  for (int i = 0; i < 12; ++i) made.push_back(NewPacketName(made, "HOMEBBS"));
  for (std::size_t i = 1; i < made.size(); ++i) EXPECT_LT(made[i - 1], made[i]);
  for (const std::string& name : made) EXPECT_TRUE(IsPacketName(name, "HOMEBBS")) << name;
  EXPECT_FALSE(IsPacketName("HOMEBBS.REP", "HOMEBBS"));
}
