#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/corpus.h"
#include "support/corpus_packet.h"
#include "support/rep_builder.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

// Every file of the directory, hidden ones too, by name.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir))
    files[e.path().filename().string()] = ReadFileBytes(e.path().string());
  return files;
}

// Three new threads of sci.space, each about 6 KB, so that each article
// takes two pages of a tmpfs.
std::vector<ReplyMessage> BigReplies() {
  std::vector<ReplyMessage> replies;
  for (int i = 0; i < 3; ++i) {
    ReplyMessage r;
    r.Conference = 1;
    r.Subject = "Long thread " + std::to_string(i + 1);
    for (int line = 0; line < 100; ++line)
      r.Lines.push_back("Line " + std::to_string(line) + " of reply " + std::to_string(i + 1) + ": " +
                        std::string(48, 'a' + i));
    replies.push_back(r);
  }
  return replies;
}

}  // namespace

// `zt HOMEBBS /out` with its news directory on a real file system that fills
// up: the run fails, no article of it is left (the one that fitted is taken
// back, or it would be posted now and again after the next run), no
// temporary file is left, and the reply packet stays, so that the next run
// with room converts it all.
TEST(OutFullDisk, NoArticleIsLeftAndTheReplyPacketStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  if (RunShell("unshare --mount true").ExitCode != 0) GTEST_SKIP() << "unshare --mount is refused here";
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  CorpusPacket p;
  ASSERT_EQ(MakeCorpusPacket(p, "HOMEBBS"), "");
  WriteReplySettings(p, "john@zt.home.arpa", "");
  const std::string rep = p.Out + "/HOMEBBS.REP";

  // With room: the articles as they must be.
  ASSERT_EQ(WriteReplyPacket(rep, "HOMEBBS", BigReplies()), "");
  ShellResult roomy = RunZt(p, "/out");
  ASSERT_EQ(roomy.ExitCode, 0) << roomy.Out << roomy.Err;
  std::map<std::string, std::string> whole = Contents(p.News);
  ASSERT_EQ(whole.size(), 3u);
  for (const auto& [name, text] : whole) fs::remove(p.News + "/" + name);

  // Room for no article, and for one of the three.
  for (const char* size : {"4k", "12k"}) {
    SCOPED_TRACE(std::string("a tmpfs of ") + size);
    ASSERT_EQ(WriteReplyPacket(rep, "HOMEBBS", BigReplies()), "");
    ScratchDir seen;
    // The tmpfs lives as long as the namespace: what the run left on it is
    // copied out before the namespace ends.
    ShellResult full = RunShell(
        "timeout 60 unshare --mount sh -c 'mount -t tmpfs -o size=" + std::string(size) +
        " tmpfs \"$0\" || exit 99; cd \"$1\" && ./zt/zt HOMEBBS /out; code=$?; cp -a \"$0\"/. \"$2\"/; exit $code' " +
        ShellQuote(p.News) + " " + ShellQuote(p.Tree.Path) + " " + ShellQuote(seen.Path));
    ASSERT_NE(full.ExitCode, 99) << "tmpfs could not be mounted: " << full.Err;
    EXPECT_NE(full.ExitCode, 0) << full.Out << full.Err;
    EXPECT_NE(full.Err.find("Unable to write to disk!  Disk may be full!  (" + p.News + "/"), std::string::npos)
        << full.Err;
    EXPECT_TRUE(PathExists(rep)) << "the reply packet was removed";
    std::map<std::string, std::string> left = Contents(seen.Path);
    EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << left.begin()->first;
    EXPECT_TRUE(fs::is_empty(p.News)) << "the run wrote under the tmpfs";
  }

  // With room again, the kept reply packet gives every article.
  ShellResult again = RunZt(p, "/out");
  ASSERT_EQ(again.ExitCode, 0) << again.Out << again.Err;
  EXPECT_EQ(Contents(p.News), whole);
  EXPECT_FALSE(PathExists(rep));
}
