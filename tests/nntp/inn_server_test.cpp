// The private INN instance behaves as the fetch and post tests rely on:
// articles get numbers in the order offered, a known Message-ID is refused,
// a cancel leaves a gap, a reader can post, and AUTHINFO is required once set.
#include <gtest/gtest.h>

#include "support/corpus.h"
#include "support/inn_server.h"
#include "support/scratch.h"

namespace {

std::vector<std::string> ThreeArticles(const std::string& groups) {
  std::vector<std::string> files = CorpusArticleFiles();
  std::vector<std::string> out;
  for (int i = 0; i < 3 && i < static_cast<int>(files.size()); ++i)
    out.push_back(ReaddressedArticle(ReadFileBytes(files[static_cast<std::size_t>(i) * 7]), groups,
                                     "<fixture" + std::to_string(i) + "@" + InnDomain + ">"));
  return out;
}

class InnServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing = InnMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    if (std::string m = CorpusMissing(); !m.empty()) GTEST_SKIP() << m;
    std::string started = StartInn(server, {{"misc.test", "alt.test"}});
    ASSERT_EQ(started, "");
  }
  InnServer server;
};

TEST_F(InnServerTest, NumbersArticlesRefusesACopyAndLeavesAGapOnCancel) {
  std::vector<std::string> articles = ThreeArticles("misc.test,alt.test");
  ASSERT_EQ(articles.size(), 3u);
  InnLoad load = LoadArticles(server, articles);
  ASSERT_EQ(load.Error, "");
  EXPECT_EQ(load.Codes, (std::vector<int>{235, 235, 235}));
  InnLoad again = LoadArticles(server, {articles[1]});
  EXPECT_EQ(again.Codes, (std::vector<int>{435}));

  ASSERT_EQ(CancelArticle(server, "<fixture1@zt.home.arpa>"), "");
  std::string said = InnDialogue(server, "GROUP alt.test\r\nSTAT 1\r\nSTAT 2\r\nSTAT 3\r\nQUIT\r\n");
  EXPECT_NE(said.find("211 2 1 3 alt.test"), std::string::npos) << said;
  EXPECT_NE(said.find("223 1 <fixture0@zt.home.arpa>"), std::string::npos) << said;
  EXPECT_NE(said.find("423 No such article number 2"), std::string::npos) << said;
  EXPECT_NE(said.find("223 3 <fixture2@zt.home.arpa>"), std::string::npos) << said;
}

TEST_F(InnServerTest, TakesAPostOnceAndRequiresAuthinfoWhenSet) {
  std::string post = "POST\r\nFrom: t@zt.home.arpa\r\nNewsgroups: misc.test\r\nSubject: s\r\n"
                     "Message-ID: <posted@zt.home.arpa>\r\n\r\nbody\r\n.\r\n";
  std::string said = InnDialogue(server, post + post + "QUIT\r\n");
  EXPECT_NE(said.find("240 "), std::string::npos) << said;
  EXPECT_NE(said.find("441 "), std::string::npos) << said;  // the second copy

  ASSERT_EQ(RequireAuthinfo(server, "reader", "s3cret-pass"), "");
  EXPECT_NE(InnDialogue(server, "GROUP misc.test\r\nQUIT\r\n").find("480 "), std::string::npos);
  said = InnDialogue(server, "AUTHINFO USER reader\r\nAUTHINFO PASS wrong\r\nQUIT\r\n");
  EXPECT_NE(said.find("481 "), std::string::npos) << said;
  said = InnDialogue(server, "AUTHINFO USER reader\r\nAUTHINFO PASS s3cret-pass\r\nGROUP misc.test\r\nQUIT\r\n");
  EXPECT_NE(said.find("281 "), std::string::npos) << said;
  EXPECT_NE(said.find("211 1 1 1 misc.test"), std::string::npos) << said;
}

}  // namespace
