// Loading the fetch state: the spool files renamed after the history's last
// give their Message-IDs back; a link in a spool file's place is not one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/run_end.h"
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

// The state files are never links of ours (each save renames a new file into
// the name), so a link in the spool directory in their place is refused
// rather than read: it could make another file of the user the history.
TEST(FetchState, AStateFileThatIsALinkEndsTheRun) {
  for (const char* name : {".newsrc", ".history"}) {
    ScratchDir spool, outside;
    WriteFileBytes(outside / "planted", "sci.space: 1-10\n");
    ASSERT_EQ(::symlink((outside / "planted").c_str(), (spool / name).c_str()), 0);
    FetchState state;
    int code = 0;
    try {
      LoadFetchState(state, spool.Path + "/", 100);
    } catch (const RunEnded& e) {
      code = e.ExitCode;
    }
    EXPECT_EQ(code, 1) << name;
    EXPECT_NE(RunEndMessage.find("Cannot read " + spool.Path + "/" + name + ": "), std::string::npos) << RunEndMessage;
    RunEndMessage.clear();
  }
  ScratchDir spool;  // an ordinary one is read, and a missing one is empty
  WriteFileBytes(spool / ".newsrc", "sci.space: 1-10\n");
  FetchState state;
  LoadFetchState(state, spool.Path + "/", 100);
  ASSERT_EQ(state.News.Groups.size(), 1u);
  EXPECT_EQ(state.News.Groups[0].Name, "sci.space");
}
