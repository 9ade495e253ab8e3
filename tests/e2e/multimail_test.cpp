#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/multimail_packet_check.h"
#include "support/multimail_session.h"
#include "support/qwk_packet_reader.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

// Listed first, so their conference numbers come from the list.
const char* const ListedGroups[] = {"sci.space", "comp.graphics", "rec.autos"};

}  // namespace

TEST(MultiMail, OpensThePacketOfTheRealCorpus) {
  const Budget budget;
  const std::string corpus = CorpusDirectory();
  if (corpus.empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  ScratchDir tree;
  for (const char* dir : {"zt", "work", "out", "unpacked"}) fs::create_directory(tree / dir);
  ASSERT_EQ(MakeCorpusSpool(tree / "spool"), "");

  // ZT in a directory of its own, with its configuration and list beside it.
  fs::copy_file(ZT_BINARY, tree / "zt/zt");
  fs::permissions(tree / "zt/zt", fs::perms::owner_all);
  std::string config = "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + (tree / "spool") + "/\n" +
                       (tree / "work") + "/\n" + (tree / "out") + "/\n\n\n" + ZT_QWKZIP_BINARY "\n\n";
  WriteFileBytes(tree / "zt/HOMEBBS.CFG", config);
  std::string list;
  for (const char* group : ListedGroups) list += std::string(group) + "\n";
  WriteFileBytes(tree / "zt/HOMEBBS.LST", list);

  ShellResult run = RunShell("cd " + ShellQuote(tree.Path) + " && timeout 20 ./zt/zt HOMEBBS /in /index");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::string packet = tree / "out/HOMEBBS.QWK";
  ASSERT_TRUE(fs::exists(packet)) << run.Err;
  EXPECT_TRUE(fs::is_empty(tree / "work"));
  ShellResult unzip = RunShell("unzip -q " + ShellQuote(packet) + " -d " + ShellQuote(tree / "unpacked"));
  ASSERT_EQ(unzip.ExitCode, 0) << unzip.Err;

  std::vector<UnpackedConference> conferences = ReadPacketConferences(tree / "unpacked/CONTROL.DAT");
  for (std::size_t i = 0; i < std::size(ListedGroups); ++i) {
    ASSERT_GT(conferences.size(), i + 1);
    EXPECT_EQ(conferences[i + 1].Name, ListedGroups[i]);
  }
  // Every group of the corpus is a conference (cross-posts add a few more).
  for (const auto& group : fs::directory_iterator(corpus + "/articles")) {
    std::string name = group.path().filename().string();
    EXPECT_TRUE(std::any_of(conferences.begin(), conferences.end(),
                            [&](const UnpackedConference& c) { return c.Name == name; }))
        << name;
  }
  ExpectMultiMailShowsPacket(packet, tree / "unpacked", budget);

  // The same files packed by zip: MultiMail shows the same areas with the
  // same counts and the same message, so qwkzip's archive reads as zip's.
  std::string zipped = tree / "out/ZIPPED.QWK";
  ShellResult zip = RunShell("cd " + ShellQuote(tree / "unpacked") + " && zip -q -j -6 " + ShellQuote(zipped) + " *");
  ASSERT_EQ(zip.ExitCode, 0) << zip.Err;
  ExpectMultiMailShowsPacket(zipped, tree / "unpacked", budget);
}
