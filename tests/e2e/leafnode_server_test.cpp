// qwkfetch against leafnode in front of the test's INN: a group leafnode has
// nothing of yet shows its placeholder article, which is marked done and
// never stored; once leafnode fetched the group, the articles come, a
// cross-post once, and the next run takes only the new ones. A reply posted
// twice through it reaches it and its upstream once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/fetch_fixture.h"
#include "support/group_count.h"
#include "support/inn_reader.h"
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

// A reply posted to leafnode from the same file twice, as a reply packet
// converted twice leaves it. leafnode shows a posted article only once its
// fetchnews has sent it upstream and fetched it back (until then STAT
// answers 430 and out.going holds each copy), so both posts go in: the
// upstream takes the article once, leafnode then holds it once, and a
// third post finds it there and sends nothing.
TEST(LeafnodeServer, AReplyPostedTwiceIsOnItOnce) {
  if (std::string missing = LeafnodeMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
  InnServer inn;
  InnOptions options;
  options.Groups = {"a.test"};
  ASSERT_EQ(StartInn(inn, options), "");
  LeafnodeServer leafnode;
  ASSERT_EQ(StartLeafnode(leafnode, inn.Port), "");
  ScratchDir root;
  for (const char* dir : {"news", "mail", "zt"}) MakeDirectory(root / dir);
  WriteFileBytes(root / "zt/HOMEBBS.CFG", "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + root / "spool/" + "\n" +
                                              root / "work/" + "\n" + root / "out/" + "\n\n\n\n\n");
  WriteFileBytes(root / "zt/HOMEBBS.OUT", "john@zt.home.arpa\n" + root / "news" + "/\n" + root / "mail" + "/\n\n");
  WriteFileBytes(root / "zt/HOMEBBS.NNTP", PlainSettings(leafnode.Port));
  const std::string id = "<leafnode-reply-1@zt.home.arpa>";
  const std::string reply = "From: John Doe <john@zt.home.arpa>\nNewsgroups: a.test\nSubject: Re: once\n"
                            "Date: Tue, 22 Dec 2026 08:25:00 +0000\nMessage-ID: " + id + "\n\nA reply.\n";
  auto post = [&](int n) {
    WriteFileBytes(root / "news/reply.art", reply);
    ShellResult r = RunShell("timeout 60 " + ShellQuote(QWKPOST_BINARY) + " " + ShellQuote(root / "zt/HOMEBBS.CFG"));
    EXPECT_EQ(r.ExitCode, 0) << n << ": " << r.Out << r.Err;
    EXPECT_FALSE(PathExists(root / "news/reply.art")) << n;
    return r.Out;
  };
  post(1);
  post(2);
  // Asking for the group makes leafnode fetch it.
  EXPECT_EQ(MessageIdCountInGroup(leafnode.Port, "a.test", id), 0);
  ASSERT_EQ(LeafnodeFetch(leafnode), "");
  std::vector<std::string> upstream = MessageIdsOnServer(inn, "a.test");
  EXPECT_EQ(std::count(upstream.begin(), upstream.end(), id), 1);
  EXPECT_EQ(MessageIdCountInGroup(leafnode.Port, "a.test", id), 1);

  const std::string third = post(3);
  EXPECT_NE(third.find(id + " (the server had it already)"), std::string::npos) << third;
  EXPECT_EQ(RunShell("ls " + ShellQuote(leafnode.Dir / "spool/out.going")).Out, "");
  ASSERT_EQ(LeafnodeFetch(leafnode), "");
  upstream = MessageIdsOnServer(inn, "a.test");
  EXPECT_EQ(std::count(upstream.begin(), upstream.end(), id), 1);
  EXPECT_EQ(MessageIdCountInGroup(leafnode.Port, "a.test", id), 1);
}
