// The index pass takes the messages from the notes of the conversion: the
// index files and the progress line must be those that notes made from the
// headers in MESSAGES.DAT give.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/run_end.h"
#include "console/screen.h"
#include "io/file_ops.h"
#include "io/file_queries.h"
#include "packet/index_builder.h"
#include "packet/index_feed.h"
#include "packet/message_file.h"
#include "setup/config.h"
#include "setup/run_values.h"
#include "support/conversion_fixture.h"
#include "support/corpus.h"
#include "support/in_process_run.h"
#include "support/packet_walk.h"
#include "support/console_reset.h"

namespace fs = std::filesystem;

namespace {
// Only the optional headers depend on the arguments: an empty group or to leaves its header out
// altogether. The body has n % 40 lines, so messages differ in length and record numbers advance
// unevenly; article 45 has 5 lines, article 40 has none.
std::string Article(int n, const std::string& group, const std::string& to, const std::string& subject) {
  std::string text = "From poster@site.example Mon Jun  5 10:00:00 1995\nFrom: poster" + std::to_string(n) +
                     "@site.example\nDate: 5 Jun 1995 10:00 GMT\nSubject: " + subject + "\n";
  if (!group.empty()) text += "Newsgroups: " + group + "\n";
  if (!to.empty()) text += "To: " + to + "\n";
  text += "\n";
  for (int i = 0; i < n % 40; ++i) text += "Line " + std::to_string(i) + " of article " + std::to_string(n) + "\n";
  return text;
}

// Articles in 40 groups that come back in turn (more than the index files
// kept open at once), some to the user, some cancels, some in no group.
std::string MixedSpool() {
  std::string spool;
  for (int n = 1; n <= 400; ++n) {
    // 7 and 40 share no factor, so any 40 articles in a row name 40 different groups and article n
    // + 40 returns to the group of n: 1 gives group.7, 2 gives group.14, 41 gives group.7 again.
    // Multiples of 17 get no Newsgroups header.
    std::string group = n % 17 == 0 ? "" : "group." + std::to_string(n * 7 % 40);
    // The test for 11 comes first, so article 143, a multiple of both 11 and 13, goes to Jane
    // Reader.
    std::string to = n % 11 == 0 ? "Jane Reader <jane@hub>" : n % 13 == 0 ? "Jean Ryder" : "";
    // The multiples of 9 overlap the other choices: article 99 is a cancel addressed to the user,
    // article 153 a cancel without a group.
    std::string subject = n % 9 == 0 ? "cmsg cancel <" + std::to_string(n - 1) + "@site>" : "Article " + std::to_string(n);
    spool += Article(n, group, to, subject);
  }
  return spool;
}

std::map<std::string, std::string> IndexFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".NDX") files[name] = ReadFileBytes(entry.path().string());
  }
  return files;
}

std::string ProgressRow() {
  std::string row;
  for (int x = 2; x <= 79; ++x) row += static_cast<char>(Screen.Cells[(x - 1) + 80 * 23].Char);
  return row;
}

struct Built {
  int ExitCode = -1;
  std::map<std::string, std::string> Files;
  std::string Progress;
};

template <class Build>
Built BuildIn(const std::string& dir, Build build) {
  ResetFileOpsForTests();
  ResetConsoleState();
  Built b;
  b.ExitCode = ExitCodeOf(build);
  b.Files = IndexFiles(dir);
  b.Progress = ProgressRow();
  return b;
}

class IndexFeedTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RunValues.IndexWanted = false;
    ClearIndexFeed();
  }
};

TEST_F(IndexFeedTest, NotesGiveTheFilesOfTheMessagesInTheFile) {
  struct Case {
    const char* what;
    bool corpus;
    std::string spool;
    int exit_code;
  } cases[] = {
      {"groups in turn, personal, cancels, no group", false, MixedSpool(), -1},
      {"the corpus", true, "", -1},
      {"no article: the packet ends at its header", false, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::string spool = dir / "spool", work = dir / "work", walk = dir / "walk";
    if (c.corpus) {
      if (CorpusDirectory().empty()) continue;  // the corpus is absent: the other cases still run
      ASSERT_EQ(MakeCorpusSpool(spool), "");
    } else {
      fs::create_directories(spool);
      if (!c.spool.empty()) WriteFileBytes(spool + "/a", c.spool);
    }
    fs::create_directories(work);
    fs::create_directories(walk);
    ResetConversionState();
    Config.UserName = "Jane Reader";
    RunValues.IndexWanted = true;
    UseDirectories(spool, work);
    ASSERT_EQ(RunConversionSteps(false), -1) << CapturedFailureText;
    fs::copy_file(work + "/MESSAGES.DAT", walk + "/MESSAGES.DAT");

    Built from_notes = BuildIn(work, [&] { BuildIndexes(MessagesPath, FileSizeOf(MessagesPath)); });
    std::string notes_failure = CapturedFailureText;
    CapturedFailureText.clear();
    std::string walked = walk + "/MESSAGES.DAT";
    NoteWalkedMessages(walked, "Jane Reader");
    Built from_walk = BuildIn(walk, [&] { BuildIndexes(walked, FileSizeOf(walked)); });

    EXPECT_EQ(from_notes.ExitCode, c.exit_code) << notes_failure;
    EXPECT_EQ(from_walk.ExitCode, c.exit_code) << CapturedFailureText;
    if (!c.spool.empty() || c.corpus) {
      EXPECT_GT(from_notes.Files.size(), c.corpus ? 10u : 30u);
      if (!c.corpus) {
        EXPECT_TRUE(from_notes.Files.count("PERSONAL.NDX"));
      }
    } else {
      EXPECT_TRUE(from_notes.Files.empty()) << "no message, no index";
      EXPECT_EQ(notes_failure, "");
      EXPECT_EQ(CapturedFailureText, "");
    }
    EXPECT_EQ(from_notes.Files.size(), from_walk.Files.size());
    for (const auto& [name, bytes] : from_walk.Files) {
      ASSERT_TRUE(from_notes.Files.count(name)) << name;
      EXPECT_EQ(FirstDifference(bytes, from_notes.Files[name]), "") << name;
    }
    EXPECT_EQ(from_notes.Progress, from_walk.Progress);
  }
}

// Notes are kept only when the index is wanted; every run begins its
// MESSAGES.DAT, so they are then the whole file's.
TEST_F(IndexFeedTest, NotesAreKeptForEveryMessageWhenTheIndexIsWanted) {
  ScratchDir dir;
  std::string spool = dir / "spool", work = dir / "work";
  fs::create_directories(spool);
  fs::create_directories(work);
  WriteFileBytes(spool + "/a", Article(1, "group.a", "", "One") + Article(2, "group.b", "", "Two"));
  struct Case {
    const char* what;
    bool index_wanted;
    std::size_t notes;
  } cases[] = {
      {"index wanted", true, 2},
      {"the next run, the file made again", true, 2},
      {"no index wanted", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetConversionState();
    RunValues.IndexWanted = c.index_wanted;
    UseDirectories(spool, work);
    ASSERT_EQ(RunConversionSteps(false), -1) << CapturedFailureText;
    ASSERT_EQ(IndexFeedCount(), c.notes);
    if (c.notes) {
      EXPECT_EQ(IndexFeedAt(0).Record, 2u);
      EXPECT_NE(IndexFeedAt(0).Conference, IndexFeedAt(1).Conference);
    }
  }
  ClearIndexFeed();
  EXPECT_EQ(IndexFeedCount(), 0u);
}
}  // namespace
