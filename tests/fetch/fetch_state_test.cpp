// Loading the fetch state: the spool files renamed after the history's last
// give their Message-IDs back; a link in a spool file's place is not one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fetch/fetch_state.h"
#include "support/scratch.h"

namespace {

std::string SpoolText(const std::string& id) {
  return "From qwkfetch Fri Jan  1 10:00:00 2027\nNewsgroups: sci.space\nMessage-ID: " + id + "\n\nbody\n\n";
}

}  // namespace

TEST(FetchState, CatchUpTakesTheIdsOfSpoolFilesButNeverFollowsALink) {
  ScratchDir spool, outside;
  WriteFileBytes(spool / "fetch-000001", SpoolText("<written@x>"));
  WriteFileBytes(outside / "planted", SpoolText("<planted@x>"));
  ASSERT_EQ(::symlink((outside / "planted").c_str(), (spool / "fetch-000002").c_str()), 0);
  FetchState state;
  LoadFetchState(state, spool.Path + "/", 100);
  EXPECT_TRUE(InHistory(state.History, "<written@x>"));
  EXPECT_FALSE(InHistory(state.History, "<planted@x>")) << "the link was followed";
  // Its name is passed all the same: the next name given goes after it.
  EXPECT_EQ(state.History.LastSpoolFile, "fetch-000002");
}
