// The real corpus converted and indexed: every index record must point at a
// message header of its conference, every message outside the cancel rule
// must be in its conference's index exactly once, and PERSONAL.NDX must hold
// exactly the messages whose To name sounds like the user.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/run_end.h"
#include "base/text.h"
#include "console/screen.h"
#include "io/file_ops.h"
#include "io/file_queries.h"
#include "packet/index_builder.h"
#include "packet/index_feed.h"
#include "packet/message_file.h"
#include "setup/conference_table.h"
#include "setup/config.h"
#include "run/run_sequence.h"
#include "support/corpus.h"
#include "support/packet_fixture.h"
#include "support/packet_walk.h"
#include "support/run_state_reset.h"

namespace {

TEST(CorpusIndex, EveryMessageIndexedOnceAndPersonalExactly) {
  if (CorpusDirectory().empty())
    GTEST_SKIP() << "the corpus is absent under " << ZT_SHARED_DIR << " (the index files are checked on it when present)";
  ScratchDir dir;
  std::string spool = dir / "spool";
  ASSERT_EQ(MakeCorpusSpool(spool), "");
  std::filesystem::create_directory(dir / "work");

  ResetRunState();
  FailureCapture capture;
  Config.SpoolDir = spool + "/";
  Config.WorkDir = (dir / "work") + "/";
  MessagesPath = Config.WorkDir.Str() + "MESSAGES.DAT";

  ConvertSpoolFiles();

  std::vector<PacketEntry> messages = WalkPacket(ReadFileBytes(MessagesPath));
  ASSERT_GT(messages.size(), 1900u);

  // A user named like the first real recipient other than ALL.
  std::string user;
  for (const PacketEntry& m : messages)
    if (Trim(m.ToName) != "ALL") {
      user = std::string(Trim(m.ToName));
      break;
    }
  ASSERT_FALSE(user.empty()) << "the corpus has no To: line";

  // The notes of the conversion for that user, made from the file.
  NoteWalkedMessages(MessagesPath, user);
  try {
    BuildIndexes(MessagesPath, FileSizeOf(MessagesPath));
  } catch (const RunEnded& e) {
    FAIL() << "BuildIndexes ended the run with " << e.ExitCode;
  }
  ClearIndexFeed();
  EXPECT_TRUE(capture.Lines.empty());

  ExpectedIndexes expected = IndexesFor(messages, user);
  ASSERT_FALSE(expected.Personal.empty());
  EXPECT_LT(expected.Personal.size(), messages.size() / 10);
  ExpectIndexFiles(dir / "work", expected);

  std::string size = std::to_string(std::filesystem::file_size(MessagesPath));
  std::string progress =
      " Indexing conference # " + std::to_string(messages.back().Conference) + " (" + size + " / " + size + ")";
  progress.resize(78, ' ');
  std::string row;
  for (int x = 2; x <= 79; ++x) row += static_cast<char>(Screen.Cells[(x - 1) + 80 * 23].Char);
  EXPECT_EQ(row, progress);
}

}  // namespace
