// qwkfetch and qwkpost against sn, a server unlike INN: no CAPABILITIES,
// XOVER but no OVER, numbers from 10. The first fetch, the next one, a
// cross-post fetched once (sn's XOVER names it), and a reply posted twice
// that the server holds once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/fetch_fixture.h"
#include "support/inn_server.h"
#include "support/line_proxy.h"
#include "support/sn_server.h"

namespace {

class SnServerTest : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& groups) {
    if (std::string missing = SnMissing(); !missing.empty()) GTEST_SKIP() << missing;
    if (CorpusArticles("misc.test", "probe", 0, 1).empty()) GTEST_SKIP() << "no corpus";
    ASSERT_EQ(StartSn(Server, groups), "");
  }
  void Store(const std::vector<std::string>& articles) {
    ASSERT_EQ(SnStore(Server, articles), "");
    for (const std::string& a : articles) {
      std::size_t at = a.find("\nMessage-ID: ") + 13;
      Stored.push_back(a.substr(at, a.find('\n', at) - at));
    }
  }
  void ExpectSpoolHoldsEachOnce(const FetchSite& site) {
    SpoolContents spool = ReadFetchSpool(site.Spool);
    EXPECT_EQ(spool.Fault, "");
    std::map<std::string, int> wanted;
    for (const std::string& id : Stored) wanted[id] = 1;
    EXPECT_EQ(IdCounts(spool), wanted);
  }
  SnServer Server;
  std::vector<std::string> Stored;
};

}  // namespace

TEST_F(SnServerTest, FetchesFirstThenOnlyTheNewAndACrossPostOnce) {
  Start({"a.test", "b.test"});
  Store(CorpusArticles("a.test,b.test", "snx", 0, 3));
  Store(CorpusArticles("b.test", "snb", 5, 2));
  LineShape shape;
  shape.KeepCommands = true;
  LineProxy proxy;
  ASSERT_EQ(StartLineProxy(proxy, Server.Port, shape), "");
  FetchSite site;
  WriteFetchSite(site, {"a.test", "b.test"}, PlainSettings(proxy.Port));
  ShellResult r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 5 articles from 2 groups: a.test 3, b.test 2\n");
  EXPECT_EQ(r.Err, "");
  ExpectSpoolHoldsEachOnce(site);
  EXPECT_EQ(ReadFileBytes(site.Spool + "/.newsrc"), "a.test: 1-12\nb.test: 1-14\n");
  std::vector<std::string> commands;
  {
    StopLineProxy(proxy);
    commands = proxy.Commands;
  }
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const std::string& c) { return c.rfind("ARTICLE ", 0) == 0; }),
            5);
  EXPECT_NE(std::find(commands.begin(), commands.end(), "XOVER 10-12"), commands.end());

  Store(CorpusArticles("a.test", "sna", 9, 2));
  WriteFileBytes(site.Dir / "HOMEBBS.NNTP", PlainSettings(Server.Port));
  r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 2 articles from 2 groups: a.test 2, b.test 0\n");
  ExpectSpoolHoldsEachOnce(site);
  r = RunQwkfetch(site);
  EXPECT_EQ(r.Out, "Fetched 0 articles from 2 groups: a.test 0, b.test 0\n");
}

// sn takes a second copy of a Message-ID it holds: the poster must ask
// first (STAT) and count the one the server has as posted.
TEST_F(SnServerTest, AReplyPostedTwiceIsOnTheServerOnce) {
  Start({"a.test"});
  ScratchDir root;
  for (const char* dir : {"news", "mail", "zt"}) MakeDirectory(root / dir);
  WriteFileBytes(root / "zt/HOMEBBS.CFG", "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + root / "spool/" + "\n" +
                                              root / "work/" + "\n" + root / "out/" + "\n\n\n\n\n");
  WriteFileBytes(root / "zt/HOMEBBS.OUT", "john@zt.home.arpa\n" + root / "news" + "/\n" + root / "mail" + "/\n\n");
  WriteFileBytes(root / "zt/HOMEBBS.NNTP", PlainSettings(Server.Port));
  const std::string id = "<sn-reply-1@zt.home.arpa>";
  const std::string reply = "From: John Doe <john@zt.home.arpa>\nNewsgroups: a.test\nSubject: Re: once\n"
                            "Date: Tue, 22 Dec 2026 08:25:00 +0000\nMessage-ID: " + id + "\n\nA reply.\n";
  for (int round = 1; round <= 2; ++round) {
    // The same file again, as a reader's reply packet converted twice leaves it.
    WriteFileBytes(root / "news/reply.art", reply);
    ShellResult post = RunShell("timeout 60 " + ShellQuote(QWKPOST_BINARY) + " " + ShellQuote(root / "zt/HOMEBBS.CFG"));
    EXPECT_EQ(post.ExitCode, 0) << round << ": " << post.Out << post.Err;
    EXPECT_FALSE(PathExists(root / "news/reply.art")) << round;
    EXPECT_EQ(SnCountInGroup(Server, "a.test", id), 1) << round << ": " << ReadFileBytes(Server.Dir / "socat.out");
  }
}
