// qwkfetch, qwkpost and qwksync against leafnode in front of the test's
// INN: a group leafnode has nothing of yet shows its placeholder article,
// which is marked done and never stored; once leafnode fetched the group,
// the articles come, a cross-post once, and the next run takes only the new
// ones. A reply posted twice is queued by leafnode once. Whole rounds pack
// what leafnode has, post the reader's reply through it and pack it once it
// came back from upstream.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus_packet.h"
#include "support/group_count.h"
#include "support/inn_fetch_test.h"
#include "support/inn_reader.h"
#include "support/leafnode_server.h"
#include "support/post_site.h"
#include "support/rep_builder.h"
#include "support/round_fixture.h"

namespace {

// Skipped in the set-up (where a skip ends the test) without leafnode, INN
// or the corpus.
class LeafnodeTest : public InnFetchTest {
 protected:
  void SetUp() override {
    if (std::string missing = LeafnodeMissing(); !missing.empty()) GTEST_SKIP() << missing;
    InnFetchTest::SetUp();
  }
  // INN with the groups and leafnode in front of it.
  void StartServers(const std::vector<std::string>& groups) {
    Start(groups);
    ASSERT_EQ(StartLeafnode(Leafnode, Server.Port), "");
  }
  // Copies of the article leafnode holds in out.going, to send upstream.
  int Queued(const std::string& id) const {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Leafnode.Dir / "spool/out.going", ec))
      n += ReadFileBytes(e.path()).find(id) != std::string::npos;
    return n;
  }
  LeafnodeServer Leafnode;
};

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST_F(LeafnodeTest, PlaceholdersAreNeverStoredThenEveryArticleOnce) {
  ASSERT_NO_FATAL_FAILURE(StartServers({"a.test", "b.test"}));
  Load(CorpusArticles("a.test,b.test", "lx", 0, 3));
  Load(CorpusArticles("b.test", "lb", 5, 2));
  FetchSite site;
  WriteFetchSite(site, {"a.test", "b.test"}, PlainSettings(Leafnode.Port));

  // Nothing yet but the placeholders; asking marks the groups for leafnode.
  ShellResult r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 0 articles from 2 groups: a.test 0, b.test 0\n");
  EXPECT_EQ(ReadFetchSpool(site.Spool).Articles.size(), 0u);

  ASSERT_EQ(LeafnodeFetch(Leafnode), "");
  r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 5 articles from 2 groups: a.test 3, b.test 2\n");
  ExpectSpoolHolds(site, AllLoaded());

  Load(CorpusArticles("a.test", "la", 9, 2));
  ASSERT_EQ(LeafnodeFetch(Leafnode), "");
  r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 2 articles from 2 groups: a.test 2, b.test 0\n");
  ExpectSpoolHolds(site, AllLoaded());
}

// A reply posted to leafnode from the same file twice, as a reply packet
// converted twice leaves it. leafnode shows a posted article only once its
// fetchnews has sent it upstream and fetched it back: until then STAT
// answers 430, and each POST would be a copy in out.going. The poster's
// record keeps the second one back; once leafnode holds the article, STAT
// finds it even without the record.
TEST_F(LeafnodeTest, AReplyPostedTwiceIsQueuedOnceAndOnTheServersOnce) {
  ASSERT_NO_FATAL_FAILURE(StartServers({"a.test"}));
  PostSite site(Leafnode.Port);
  const std::string id = "<leafnode-reply-1@zt.home.arpa>";
  const std::string reply = "From: John Doe <john@zt.home.arpa>\nNewsgroups: a.test\nSubject: Re: once\n"
                            "Date: Tue, 22 Dec 2026 08:25:00 +0000\nMessage-ID: " + id + "\n\nA reply.\n";
  auto post = [&](int n) {
    WriteFileBytes(site.News + "/reply.art", reply);
    ShellResult r = site.Post();
    EXPECT_EQ(r.ExitCode, 0) << n << ": " << r.Out << r.Err;
    EXPECT_FALSE(PathExists(site.News + "/reply.art")) << n;
    return r.Out;
  };
  EXPECT_EQ(post(1), "posted '" + site.News + "/reply.art' " + id + "\n");
  EXPECT_EQ(Queued(id), 1);
  EXPECT_EQ(post(2), "posted '" + site.News + "/reply.art' " + id + " (posted already: not sent again)\n");
  EXPECT_EQ(Queued(id), 1);
  // Asking for the group makes leafnode fetch it.
  EXPECT_EQ(MessageIdCountInGroup(Leafnode.Port, "a.test", id), 0);
  ASSERT_EQ(LeafnodeFetch(Leafnode), "");
  EXPECT_EQ(Queued(id), 0);
  std::vector<std::string> upstream = MessageIdsOnServer(Server, "a.test");
  EXPECT_EQ(std::count(upstream.begin(), upstream.end(), id), 1);
  EXPECT_EQ(MessageIdCountInGroup(Leafnode.Port, "a.test", id), 1);

  // Without the record (another news directory, or the record lost), STAT
  // finds it on leafnode now.
  std::filesystem::remove(site.News + "/.qwkpost.posted");
  EXPECT_EQ(post(3), "posted '" + site.News + "/reply.art' " + id + " (the server had it already)\n");
  EXPECT_EQ(Queued(id), 0);
  ASSERT_EQ(LeafnodeFetch(Leafnode), "");
  upstream = MessageIdsOnServer(Server, "a.test");
  EXPECT_EQ(std::count(upstream.begin(), upstream.end(), id), 1);
  EXPECT_EQ(MessageIdCountInGroup(Leafnode.Port, "a.test", id), 1);
}

// Whole rounds of qwksync against leafnode, its fetchnews run between them
// as its cron job would: the first round only makes leafnode take up the
// groups (no packet of placeholders); the next packs all it has; the
// reader's reply is posted by the round after, whose packet holds what came
// since; once leafnode passed the reply upstream and back, the next packet
// holds it, and each server holds it once.
TEST_F(LeafnodeTest, WholeRoundsPostTheReplyOnceAndPackWhatCameSince) {
  if (RunShell("command -v zip && command -v unzip").ExitCode != 0) GTEST_SKIP() << "zip or unzip is not installed";
  ASSERT_NO_FATAL_FAILURE(StartServers({"sci.space", "comp.graphics", "rec.autos"}));
  Load(CorpusArticles("sci.space", "lfr", 0, 4));
  Load(CorpusArticles("comp.graphics,rec.autos", "lfc", 10, 2));
  RoundTree t(QWKFETCH_BINARY);
  WriteFileBytes(t.Bin + "/HOMEBBS.NNTP", PlainSettings(Leafnode.Port, "first-fetch = 1000\n"));
  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("0 articles fetched, nothing new: no packet made"), std::string::npos) << r.Out;
  EXPECT_TRUE(PacketsIn(t).empty());

  ASSERT_EQ(LeafnodeFetch(Leafnode), "");
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), Sorted(AllLoaded()));

  ReplyMessage reply;
  reply.Conference = 1;  // sci.space, the list's first
  reply.Subject = "Reply through leafnode";
  reply.Lines = {"A reply of the reader's, posted by the round."};
  ASSERT_EQ(WriteReplyPacket(t.Out + "/HOMEBBS.REP", "HOMEBBS", {reply}), "");
  const std::vector<std::string> before = AllLoaded();
  Load(CorpusArticles("rec.autos", "lfa", 20, 2));
  std::vector<std::string> since;
  for (const std::string& id : AllLoaded())
    if (std::find(before.begin(), before.end(), id) == before.end()) since.push_back(id);
  ASSERT_EQ(LeafnodeFetch(Leafnode), "");
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Round: 1 reply posted, 0 mails sent, 2 articles fetched"), std::string::npos) << r.Out;
  std::vector<std::string> packets = PacketsIn(t);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(Sorted(PacketMessageIds(packets.back())), Sorted(since));

  ASSERT_EQ(LeafnodeFetch(Leafnode), "");
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  packets = PacketsIn(t);
  ASSERT_EQ(packets.size(), 3u);
  std::vector<UnpackedMessage> last = PacketMessages(packets.back());
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].Subject, reply.Subject);
  const std::string reply_id = HeaderCopy(last[0], "Message-ID");
  ASSERT_NE(reply_id, "");
  std::vector<std::string> upstream = MessageIdsOnServer(Server, "sci.space");
  EXPECT_EQ(std::count(upstream.begin(), upstream.end(), reply_id), 1);
  EXPECT_EQ(MessageIdCountInGroup(Leafnode.Port, "sci.space", reply_id), 1);
}
