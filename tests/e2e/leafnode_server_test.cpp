// qwkfetch against leafnode in front of the test's INN: a group leafnode has
// nothing of yet shows its placeholder article, which is marked done and
// never stored; once leafnode fetched the group, the articles come, a
// cross-post once, and the next run takes only the new ones.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/fetch_fixture.h"
#include "support/inn_server.h"
#include "support/leafnode_server.h"

TEST(LeafnodeServer, PlaceholdersAreNeverStoredThenEveryArticleOnce) {
  if (std::string missing = LeafnodeMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (CorpusArticles("misc.test", "probe", 0, 1).empty()) GTEST_SKIP() << "no corpus";
  InnServer inn;
  InnOptions options;
  options.Groups = {"a.test", "b.test"};
  ASSERT_EQ(StartInn(inn, options), "");
  std::vector<std::string> ids;
  auto load = [&](const std::vector<std::string>& articles) {
    InnLoad l = LoadArticles(inn, articles);
    ASSERT_EQ(l.Error, "");
    ASSERT_EQ(l.Taken(), static_cast<int>(articles.size()));
    for (const std::string& a : articles) {
      std::size_t at = a.find("\nMessage-ID: ") + 13;
      ids.push_back(a.substr(at, a.find('\n', at) - at));
    }
  };
  load(CorpusArticles("a.test,b.test", "lx", 0, 3));
  load(CorpusArticles("b.test", "lb", 5, 2));
  LeafnodeServer leafnode;
  ASSERT_EQ(StartLeafnode(leafnode, inn.Port), "");
  FetchSite site;
  WriteFetchSite(site, {"a.test", "b.test"}, PlainSettings(leafnode.Port));
  auto expect_spool = [&] {
    SpoolContents spool = ReadFetchSpool(site.Spool);
    EXPECT_EQ(spool.Fault, "");
    std::map<std::string, int> wanted;
    for (const std::string& id : ids) wanted[id] = 1;
    EXPECT_EQ(IdCounts(spool), wanted);
  };

  // Nothing yet but the placeholders; asking marks the groups for leafnode.
  ShellResult r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 0 articles from 2 groups: a.test 0, b.test 0\n");
  EXPECT_EQ(ReadFetchSpool(site.Spool).Articles.size(), 0u);

  ASSERT_EQ(LeafnodeFetch(leafnode), "");
  r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 5 articles from 2 groups: a.test 3, b.test 2\n");
  expect_spool();

  load(CorpusArticles("a.test", "la", 9, 2));
  ASSERT_EQ(LeafnodeFetch(leafnode), "");
  r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 2 articles from 2 groups: a.test 2, b.test 0\n");
  expect_spool();
}
