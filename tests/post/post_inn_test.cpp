// qwkpost against the private INN: an article written without a
// Message-ID, posted from the same file twice (as after a run that lost
// its line once the text was out and kept the file, unrecorded), is on the
// server once, under the ID made of the file, and the second run finds it
// with STAT.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/inn_reader.h"
#include "support/inn_server.h"
#include "support/scratch.h"

TEST(QwkpostOnInn, AnArticleWithoutMessageIdIsPostedOnceFromTheSameFileTwice) {
  if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
  InnServer server;
  ASSERT_EQ(StartInn(server, {{"misc.test"}}), "");
  PostingTree t(server);
  const std::string article = "From: John Doe <john@" + std::string(InnDomain) +
                              ">\nNewsgroups: misc.test\nSubject: no id of its own\n\nA reply.\n";
  std::vector<std::string> outputs;
  for (int run = 0; run < 2; ++run) {
    // The record of the first post is gone, as a run ended before writing it leaves it.
    std::filesystem::remove(t.News + "/.qwkpost.posted");
    WriteFileBytes(t.News + "/a.art", article);
    ShellResult post = t.Post();
    EXPECT_EQ(post.ExitCode, 0) << post.Out << post.Err;
    EXPECT_FALSE(PathExists(t.News + "/a.art"));
    outputs.push_back(post.Out);
  }
  std::vector<std::string> ids = MessageIdsOnServer(server, "misc.test");
  ASSERT_EQ(ids.size(), 1u) << outputs[0] << outputs[1];
  EXPECT_NE(ids[0].find("@" + std::string(InnDomain) + ">"), std::string::npos) << ids[0];
  EXPECT_NE(outputs[0].find(ids[0] + " (Message-ID added)"), std::string::npos) << outputs[0];
  EXPECT_NE(outputs[1].find(ids[0] + " (the server had it already) (Message-ID added)"), std::string::npos)
      << outputs[1];
  // INN keeps the text as sent, the header field made first.
  std::string copy = ArticleOnServer(server, ids[0]);
  EXPECT_EQ(FieldOf(copy, "Subject"), "no id of its own");
  EXPECT_NE(copy.find("\n\nA reply.\n"), std::string::npos) << copy;
}
