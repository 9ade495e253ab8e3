// qwkfetch through tests/support's line proxy in front of a private INN:
// COMPRESS cuts the bytes on the line and stores the same articles, a
// compressed stream cut or spoilt in the middle keeps what came whole; on
// servers that list less (no OVER, no HDR, nothing) a cross-post is still
// fetched once where the server can name it; the progress line shows on a terminal only; a name
// lookup ends within the timeout.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/fake_nntp_server.h"
#include "support/fetch_fixture.h"
#include "support/inn_fetch_test.h"
#include "support/inn_server.h"
#include "support/line_proxy.h"

namespace {

using QwkfetchLine = InnFetchTest;

long FetchedCount(const std::string& out) { return std::atol(out.c_str() + out.find(' ') + 1); }

long Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

}  // namespace

TEST_F(QwkfetchLine, CompressCutsTheBytesOnTheLineAndStoresTheSame) {
  Start({"misc.test"});
  Load(CorpusArticles("misc.test", "z", 0, 80));
  std::map<std::string, std::uint64_t> carried;
  for (const char* compress : {"no", "yes"}) {
    LineProxy proxy;
    ASSERT_EQ(StartLineProxy(proxy, Server.Port, LineShape{}), "");
    FetchSite site;
    WriteFetchSite(site, {"misc.test"},
                   PlainSettings(proxy.Port, "first-fetch = 100\ncompress = " + std::string(compress) + "\n"));
    ShellResult r = RunQwkfetch(site);
    ASSERT_EQ(r.ExitCode, 0) << compress << ": " << r.Err;
    EXPECT_EQ(r.Out, "Fetched 80 articles from 1 group: misc.test 80\n") << compress;
    EXPECT_EQ(r.Err, "") << compress;
    ExpectSpoolHolds(site, AllLoaded());
    StopLineProxy(proxy);
    carried[compress] = proxy.ToClient;
  }
  // Deflate takes these articles to well under half their bytes.
  EXPECT_LT(carried["yes"] * 2, carried["no"]) << carried["yes"] << " of " << carried["no"];
}

TEST_F(QwkfetchLine, ACompressedStreamBrokenInTheMiddleKeepsWhatCameWhole) {
  Start({"misc.test"});
  Load(CorpusArticles("misc.test", "k", 0, 60));
  // The compressed fetch's bytes towards the client, for where to break it.
  std::uint64_t whole = 0;
  {
    LineProxy proxy;
    ASSERT_EQ(StartLineProxy(proxy, Server.Port, LineShape{}), "");
    FetchSite site;
    WriteFetchSite(site, {"misc.test"}, PlainSettings(proxy.Port));
    ASSERT_EQ(RunQwkfetch(site).ExitCode, 0);
    StopLineProxy(proxy);
    whole = proxy.ToClient;
  }
  // Cut at a third and at two thirds. (A byte turned in a raw DEFLATE
  // stream may inflate to other text without zlib noticing: the stream
  // has no check of its own, TCP's and TLS's guard it.)
  for (std::uint64_t part : {1u, 2u}) {
    const std::string name = "cut at " + std::to_string(part) + "/3";
    LineShape cut;
    cut.CutAfterBytes = static_cast<std::int64_t>(whole * part / 3);
    LineProxy proxy;
    ASSERT_EQ(StartLineProxy(proxy, Server.Port, cut), "");
    FetchSite site;
    WriteFetchSite(site, {"misc.test"}, PlainSettings(proxy.Port));
    ShellResult r = RunQwkfetch(site);
    EXPECT_EQ(r.ExitCode, 1) << name << ": " << r.Out << r.Err;
    EXPECT_NE(r.Err.find("misc.test: the server closed the connection: passed over (what came whole before is kept)"), std::string::npos)
        << name << ": " << r.Err;
    SpoolContents spool = ReadFetchSpool(site.Spool);
    EXPECT_EQ(spool.Fault, "") << name;
    EXPECT_GE(spool.Articles.size(), 1u) << name;
    EXPECT_LT(spool.Articles.size(), 60u) << name;
    EXPECT_EQ(FetchedCount(r.Out), static_cast<long>(spool.Articles.size())) << name << ": " << r.Out;
    for (const SpooledArticle& a : spool.Articles) EXPECT_EQ(BodyOf(a.Text), BodyOf(Loaded[IdOf(a.Text)])) << name;
    StopLineProxy(proxy);
    // The next run, straight to the server, gets the rest, nothing twice.
    WriteFileBytes(site.Dir / "HOMEBBS.NNTP", PlainSettings(Server.Port));
    r = RunQwkfetch(site);
    ASSERT_EQ(r.ExitCode, 0) << name << ": " << r.Err;
    ExpectSpoolHolds(site, AllLoaded());
  }
}

// The ways of listing hidden from INN one after another: with OVER alone
// gone HDR names the articles, without any overview STAT does, and a
// cross-post is fetched once; with nothing that names them every number is
// fetched and the history keeps the second copy out.
TEST_F(QwkfetchLine, CrossPostsOnceOnServersThatListLess) {
  Start({"a.test", "b.test"});
  Load(CorpusArticles("a.test,b.test", "x", 0, 4));
  Load(CorpusArticles("b.test", "b", 10, 2));
  struct Case {
    const char* name;
    std::vector<std::string> hidden;
    long articles_asked;  // ARTICLE commands sent
  };
  const std::vector<Case> cases = {
      {"no HDR", {"HDR"}, 6},
      {"no OVER, no HDR", {"HDR", "OVER"}, 6},
      {"no overview at all", {"HDR", "OVER", "XOVER", "XHDR"}, 6},
      {"nothing that names them", {"HDR", "OVER", "XOVER", "XHDR", "STAT"}, 10},
  };
  for (const Case& k : cases) {
    LineShape shape;
    shape.Unknown = k.hidden;
    shape.KeepCommands = true;
    LineProxy proxy;
    ASSERT_EQ(StartLineProxy(proxy, Server.Port, shape), "");
    FetchSite site;
    WriteFetchSite(site, {"a.test", "b.test"}, PlainSettings(proxy.Port, "compress = no\n"));
    ShellResult r = RunQwkfetch(site);
    ASSERT_EQ(r.ExitCode, 0) << k.name << ": " << r.Err;
    EXPECT_EQ(r.Out, "Fetched 6 articles from 2 groups: a.test 4, b.test 2\n") << k.name;
    ExpectSpoolHolds(site, AllLoaded());
    EXPECT_EQ(ReadFileBytes(site.Spool + "/.newsrc"), "a.test: 1-4\nb.test: 1-6\n") << k.name;
    StopLineProxy(proxy);
    EXPECT_EQ(Count(proxy.Commands, "ARTICLE "), k.articles_asked) << k.name;
  }
}

TEST_F(QwkfetchLine, ProgressShowsOnATerminalOnly) {
  Start({"misc.test"});
  Load(CorpusArticles("misc.test", "p", 0, 30));
  FetchSite site;
  WriteFetchSite(site, {"misc.test"}, PlainSettings(Server.Port));
  // script(1) gives qwkfetch a terminal for all its streams.
  ShellResult r = RunShell("timeout 60 script -qec " + ShellQuote(ShellQuote(QWKFETCH_BINARY) + " " + ShellQuote(site.Config)) +
                           " /dev/null");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("\rqwkfetch: misc.test  1 article  "), std::string::npos) << r.Out;
  // Wiped before the summary, which stands on a line of its own.
  EXPECT_NE(r.Out.find("\r\033[KFetched 30 articles from 1 group: misc.test 30"), std::string::npos) << r.Out;

  Load(CorpusArticles("misc.test", "p", 30, 5));
  r = RunQwkfetch(site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, "Fetched 5 articles from 1 group: misc.test 5\n");
}

// A resolver that never answers: the lookup gives up within the timeout.
// The run gets a resolv.conf of its own in a mount namespace (root only).
TEST(QwkfetchLookup, ANameLookupEndsWithinTheTimeout) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root (a mount namespace for resolv.conf)";
  if (RunShell("unshare -m true").ExitCode != 0) GTEST_SKIP() << "unshare -m does not work here";
  // A UDP socket that takes the queries and answers none.
  int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(53);
  a.sin_addr.s_addr = htonl(0x7f000063);  // 127.0.0.99
  if (::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(silent);
    GTEST_SKIP() << "127.0.0.99 port 53 is taken";
  }
  FetchSite site;
  WriteFetchSite(site, {"misc.test"}, "server = news.zt-lookup-test.example\nport = 119\ntls = off\ntimeout = 2\n");
  WriteFileBytes(site.Dir / "resolv.conf", "nameserver 127.0.0.99\noptions timeout:30 attempts:3\n");
  WriteFileBytes(site.Dir / "hosts", "127.0.0.1 localhost\n");
  auto started = std::chrono::steady_clock::now();
  ShellResult r = RunShell("timeout 60 unshare -m sh -c " +
                           ShellQuote("mount --bind " + ShellQuote(site.Dir / "resolv.conf") + " /etc/resolv.conf && mount --bind " +
                                      ShellQuote(site.Dir / "hosts") + " /etc/hosts && exec " +
                                      ShellQuote(QWKFETCH_BINARY) + " " + ShellQuote(site.Config)));
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  ::close(silent);
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("cannot look up news.zt-lookup-test.example: timed out after 2 seconds"), std::string::npos) << r.Err;
  EXPECT_LT(seconds, 10);
}

// leafnode's stand-in article for a group it has nothing of yet: passed
// over unfetched where the listing names it, not stored where it was
// fetched, and marked done either way.
TEST(QwkfetchPlaceholder, IsMarkedDoneAndNeverStored) {
  const std::vector<std::string> ids = {"<one@zt.home.arpa>", "<leafnode:placeholder:misc.test@news.example>",
                                        "<three@zt.home.arpa>"};
  for (bool listing : {true, false}) {
    FakeNntpServer server;
    StartFakeServer(server, [&](FakeSession& s) {
      FakeSend(s, "200 fake leafnode\r\n");
      for (std::string line = FakeReadLine(s); !line.empty(); line = FakeReadLine(s)) {
        std::string verb = line.substr(0, line.find(' '));
        if (verb == "CAPABILITIES") {
          FakeSend(s, std::string("101 list\r\nVERSION 2\r\nREADER\r\n") + (listing ? "OVER\r\n" : "") + ".\r\n");
        } else if (verb == "GROUP") {
          FakeSend(s, "211 3 1 3 misc.test\r\n");
        } else if (verb == "OVER" && listing) {
          std::string reply = "224 overview\r\n";
          for (std::size_t n = 1; n <= ids.size(); ++n)
            reply += std::to_string(n) + "\tsubject\tfrom\tdate\t" + ids[n - 1] + "\t\t100\t5\r\n";
          FakeSend(s, reply + ".\r\n");
        } else if (verb == "ARTICLE") {
          std::size_t n = std::stoul(line.substr(8));
          FakeSend(s, "220 " + std::to_string(n) + " " + ids[n - 1] + "\r\nFrom: a@b.example\r\nNewsgroups: misc.test\r\n" +
                          "Subject: s\r\nMessage-ID: " + ids[n - 1] + "\r\n\r\nbody\r\n.\r\n");
        } else if (verb == "QUIT") {
          FakeSend(s, "205 bye\r\n");
          return;
        } else {
          FakeSend(s, "500 what?\r\n");
        }
      }
    });
    FetchSite site;
    WriteFetchSite(site, {"misc.test"}, PlainSettings(server.Port));
    ShellResult r = RunQwkfetch(site);
    FakeServerJoin(server);
    ASSERT_EQ(r.ExitCode, 0) << listing << ": " << r.Err;
    EXPECT_EQ(r.Out, "Fetched 2 articles from 1 group: misc.test 2\n") << listing;
    SpoolContents spool = ReadFetchSpool(site.Spool);
    EXPECT_EQ(IdCounts(spool), (std::map<std::string, int>{{ids[0], 1}, {ids[2], 1}})) << listing;
    EXPECT_EQ(ReadFileBytes(site.Spool + "/.newsrc"), "misc.test: 1-3\n") << listing;
    EXPECT_EQ(Count(server.Session.Received, "ARTICLE 2"), listing ? 0 : 1) << listing;
  }
}
