// qwkfetch and qwkpost against sn, a server unlike INN: no CAPABILITIES,
// XOVER but no OVER, numbers from 10. The first fetch, the next one, a
// cross-post fetched once (sn's XOVER names it), a reply posted twice
// that the server holds once, and whole rounds of qwksync.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/corpus_packet.h"
#include "support/fetch_fixture.h"
#include "support/inn_server.h"
#include "support/line_proxy.h"
#include "support/rep_builder.h"
#include "support/round_fixture.h"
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

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST_F(SnServerTest, FetchesFirstThenOnlyTheNewAndACrossPostOnce) {
  Start({"a.test", "b.test"});
  if (IsSkipped() || HasFatalFailure()) return;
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

// sn takes a second copy of a Message-ID it holds: the poster's record
// keeps the second post back, and without the record (the third post) the
// poster asks first (STAT) and counts the one the server has as posted.
TEST_F(SnServerTest, AReplyPostedTwiceIsOnTheServerOnce) {
  Start({"a.test"});
  if (IsSkipped() || HasFatalFailure()) return;
  ScratchDir root;
  for (const char* dir : {"news", "mail", "zt"}) MakeDirectory(root / dir);
  WriteFileBytes(root / "zt/HOMEBBS.CFG", "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n" + root / "spool/" + "\n" +
                                              root / "work/" + "\n" + root / "out/" + "\n\n\n\n\n");
  WriteFileBytes(root / "zt/HOMEBBS.OUT", "john@zt.home.arpa\n" + root / "news" + "/\n" + root / "mail" + "/\n\n");
  WriteFileBytes(root / "zt/HOMEBBS.NNTP", PlainSettings(Server.Port));
  const std::string id = "<sn-reply-1@zt.home.arpa>";
  const std::string reply = "From: John Doe <john@zt.home.arpa>\nNewsgroups: a.test\nSubject: Re: once\n"
                            "Date: Tue, 22 Dec 2026 08:25:00 +0000\nMessage-ID: " + id + "\n\nA reply.\n";
  const char* said[] = {"", " (posted already: not sent again)", " (the server had it already)"};
  for (int round = 1; round <= 3; ++round) {
    if (round == 3) std::filesystem::remove(root / "news/.qwkpost.posted");
    // The same file again, as a reader's reply packet converted twice leaves it.
    WriteFileBytes(root / "news/reply.art", reply);
    ShellResult post = RunShell("timeout 60 " + ShellQuote(QWKPOST_BINARY) + " " + ShellQuote(root / "zt/HOMEBBS.CFG"));
    EXPECT_EQ(post.ExitCode, 0) << round << ": " << post.Out << post.Err;
    EXPECT_FALSE(PathExists(root / "news/reply.art")) << round;
    EXPECT_EQ(post.Out, "posted '" + root / "news/reply.art' " + id + said[round - 1] + "\n") << round;
    EXPECT_EQ(SnCountInGroup(Server, "a.test", id), 1) << round << ": " << ReadFileBytes(Server.Dir / "socat.out");
  }
}

// A whole round (qwksync) against sn: the first packet holds what sn has;
// the reader's reply goes to sn and the next packet holds what came since,
// the reply among it, on sn once.
TEST_F(SnServerTest, WholeRoundsPostTheReplyOnceAndPackWhatCameSince) {
  const std::vector<std::string> groups = {"sci.space", "comp.graphics", "rec.autos"};
  Start(groups);
  if (IsSkipped() || HasFatalFailure()) return;
  if (RunShell("command -v zip && command -v unzip").ExitCode != 0) GTEST_SKIP() << "zip or unzip is not installed";
  RoundTree t(QWKFETCH_BINARY);
  WriteFileBytes(t.Bin + "/HOMEBBS.NNTP", PlainSettings(Server.Port, "first-fetch = 1000\n"));
  Store(CorpusArticles("sci.space", "snr", 0, 4));
  Store(CorpusArticles("comp.graphics,rec.autos", "snc", 10, 2));
  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), Sorted(Stored));

  ReplyMessage reply;
  reply.Conference = 1;  // sci.space, the list's first
  reply.Subject = "Round reply through sn";
  reply.Lines = {"A reply of the reader's, posted by the round."};
  ASSERT_EQ(WriteReplyPacket(t.Out + "/HOMEBBS.REP", "HOMEBBS", {reply}), "");
  const std::size_t before = Stored.size();
  Store(CorpusArticles("rec.autos", "sna", 20, 2));
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::vector<std::string> packets = PacketsIn(t);
  ASSERT_EQ(packets.size(), 2u);
  std::string reply_id;
  for (const UnpackedMessage& m : PacketMessages(packets.back()))
    if (m.Subject == reply.Subject) reply_id = HeaderCopy(m, "Message-ID");
  ASSERT_NE(reply_id, "") << "the reply is not in the second packet";
  std::vector<std::string> since(Stored.begin() + static_cast<long>(before), Stored.end());
  since.push_back(reply_id);
  EXPECT_EQ(Sorted(PacketMessageIds(packets.back())), Sorted(since));
  EXPECT_EQ(SnCountInGroup(Server, "sci.space", reply_id), 1);
}
