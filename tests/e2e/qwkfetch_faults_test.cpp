// qwkfetch stopped in every way: killed at many points of a long fetch, a
// server that closes, stalls or answers garbage in the middle; and the
// connection's guards: TLS verified, AUTHINFO, the password file's mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/corpus.h"
#include "support/fetch_fixture.h"
#include "support/inn_server.h"

namespace {
class QwkfetchFaults : public ::testing::Test {
 protected:
  // Here, not in Start: a skip in a helper would only end the helper.
  void SetUp() override {
    if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
    if (std::string missing = CorpusMissing(); !missing.empty()) GTEST_SKIP() << missing;
  }
  void Start(const InnOptions& options = {}) {
    ASSERT_EQ(StartInn(Server, options), "");
  }
  void Load(const std::vector<std::string>& articles) {
    InnLoad load = LoadArticles(Server, articles);
    ASSERT_EQ(load.Error, "");
    ASSERT_EQ(load.Taken(), static_cast<int>(articles.size()));
    for (const std::string& a : articles) {
      std::size_t at = a.find("\nMessage-ID: ") + 13;
      Loaded[a.substr(at, a.find('\n', at) - at)] = AsServed(a);
    }
  }
  // Every loaded article exactly once, its body byte for byte.
  void ExpectEveryArticleOnce() {
    SpoolContents spool = ReadFetchSpool(Site.Spool);
    EXPECT_EQ(spool.Fault, "");
    std::map<std::string, int> counts = IdCounts(spool), wanted;
    for (const auto& [id, text] : Loaded) wanted[id] = 1;
    EXPECT_EQ(counts.size(), wanted.size());
    int doubled = 0, bad_bodies = 0;
    for (const auto& [id, n] : counts) doubled += n > 1;
    for (const SpooledArticle& a : spool.Articles) {
      std::size_t at = a.Text.find("\nMessage-ID: ") + 13;
      auto it = Loaded.find(a.Text.substr(at, a.Text.find('\n', at) - at));
      if (it == Loaded.end() || BodyOf(a.Text) != BodyOf(it->second)) ++bad_bodies;
    }
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(bad_bodies, 0);
    EXPECT_EQ(counts, wanted);
  }
  InnServer Server;
  FetchSite Site;
  std::map<std::string, std::string> Loaded;
};

long FetchedCount(const std::string& out) { return std::atol(out.c_str() + out.find(' ') + 1); }
}  // namespace

// SIGKILL at many moments of a fetch of 3,000 articles in three groups
// (spool files of 500, so some runs die mid-file, some between a file and
// its state), each killed run followed by the next; then a clean run.
TEST_F(QwkfetchFaults, KilledAtAnyMomentThenEveryArticleExactlyOnce) {
  Start({{"a.test", "b.test", "c.test"}});
  Load(CorpusArticles("a.test", "ka", 0, 1200));
  Load(CorpusArticles("b.test,a.test", "kb", 0, 600));  // cross-posted
  Load(CorpusArticles("c.test", "kc", 0, 1200));
  WriteFetchSite(Site, {"a.test", "b.test", "c.test"},
                 PlainSettings(Server.Port, "first-fetch = 5000\nmax-per-group = 5000\n"));
  const std::string command = "exec " + ShellQuote(QWKFETCH_BINARY) + " " + ShellQuote(Site.Config) + " >/dev/null 2>&1";
  int killed = 0;
  for (int delay_ms : {5, 10, 20, 30, 45, 60, 80, 100, 125, 150, 180, 210, 250, 300}) {
    ShellResult r = RunShell("sh -c " + ShellQuote(command) + " & pid=$!; sleep " + std::to_string(delay_ms / 1000.0) +
                             "; kill -9 $pid 2>/dev/null && echo killed; wait $pid; true");
    killed += r.Out == "killed\n";
  }
  EXPECT_GT(killed, 3) << "the fetch ended before most kills: the points miss it";
  ShellResult r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ExpectEveryArticleOnce();
  EXPECT_EQ(RunQwkfetch(Site).Out, "Fetched 0 articles from 3 groups: a.test 0, b.test 0, c.test 0\n");
}

TEST_F(QwkfetchFaults, AServerThatFailsInTheMiddleEndsTheRunWithWhatCameKept) {
  Start({{"misc.test"}});
  Load(CorpusArticles("misc.test", "f", 0, 40));
  for (const char* mode : {"close", "stall", "garbage"}) {
    FaultProxy proxy;
    ASSERT_EQ(StartFaultProxy(proxy, Server.Port, mode, 12), "");
    FetchSite site;
    // The proxy counts blocks in the bytes it relays: uncompressed ones.
    WriteFetchSite(site, {"misc.test"}, "server = 127.0.0.1\nport = " + std::to_string(proxy.Port) +
                                            "\ntls = off\ntimeout = 2\ncompress = no\n");
    auto started = std::chrono::steady_clock::now();
    ShellResult r = RunQwkfetch(site);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.ExitCode, 1) << mode << ": " << r.Out << r.Err;
    EXPECT_LT(seconds, 15) << mode;
    EXPECT_NE(r.Err.find("(what came whole before is kept)"), std::string::npos) << mode << ": " << r.Err;
    // The capabilities and the overview are blocks too; the article cut
    // short is not stored.
    SpoolContents spool = ReadFetchSpool(site.Spool);
    EXPECT_EQ(spool.Fault, "") << mode;
    EXPECT_GE(spool.Articles.size(), 5u) << mode;
    EXPECT_EQ(FetchedCount(r.Out), static_cast<long>(spool.Articles.size())) << mode << ": " << r.Out;
    // The next run, with the server itself, gets the rest.
    WriteFileBytes(site.Dir / "HOMEBBS.NNTP", PlainSettings(Server.Port));
    r = RunQwkfetch(site);
    ASSERT_EQ(r.ExitCode, 0) << mode << ": " << r.Err;
    Site.Spool = site.Spool;
    ExpectEveryArticleOnce();
  }
}

// Without an overview every number not done is asked for; the cancelled
// ones answer 423 and are marked done.
TEST_F(QwkfetchFaults, AServerWithoutOverviewGivesTheSameArticlesAndItsGapsAreDone) {
  Start({{"misc.test"}});
  Load(CorpusArticles("misc.test", "o", 0, 8));
  for (const char* id : {"<fetch-o-2@zt.home.arpa>", "<fetch-o-7@zt.home.arpa>"}) {
    ASSERT_EQ(CancelArticle(Server, id), "");
    Loaded.erase(id);
  }
  FaultProxy proxy;
  ASSERT_EQ(StartFaultProxy(proxy, Server.Port, "noover", 0), "");
  WriteFetchSite(Site, {"misc.test"}, PlainSettings(proxy.Port));
  ShellResult r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 6 articles from 1 group: misc.test 6\n");
  EXPECT_EQ(ReadFileBytes(Site.Spool + "/.newsrc"), "misc.test: 1-8\n");
  ExpectEveryArticleOnce();
}

TEST_F(QwkfetchFaults, TlsIsVerifiedAgainstTheGivenAuthorityAndNeverDropped) {
  if (std::string missing = StunnelMissing(); !missing.empty()) GTEST_SKIP() << missing;
  Start({{"misc.test"}});
  ASSERT_EQ(StartTlsFront(Server), "");
  Load(CorpusArticles("misc.test", "t", 0, 3));
  const std::string tls = "server = 127.0.0.1\nport = " + std::to_string(Server.TlsPort) + "\n";
  struct Case {
    const char* what;
    std::string settings;
    int exit_code;
    const char* reason;  // a part of standard error
  } cases[] = {
      {"the test's authority trusted", tls + "ca-file = " + Server.Certificates.CaFile + "\n", 0, ""},
      {"the system's store only", tls, 1, "certificate is not accepted for 127.0.0.1"},
      {"a plain server on the TLS side",
       "server = 127.0.0.1\nport = " + std::to_string(Server.Port) + "\nca-file = " + Server.Certificates.CaFile +
           "\ntimeout = 5\n",
       1, "qwkfetch: "},
  };
  for (const Case& c : cases) {
    FetchSite site;
    WriteFetchSite(site, {"misc.test"}, c.settings);
    ShellResult r = RunQwkfetch(site);
    EXPECT_EQ(r.ExitCode, c.exit_code) << c.what << ": " << r.Err;
    if (c.exit_code == 0) {
      EXPECT_EQ(r.Out, "Fetched 3 articles from 1 group: misc.test 3\n") << c.what;
    } else {
      EXPECT_NE(r.Err.find(c.reason), std::string::npos) << c.what << ": " << r.Err;
      EXPECT_TRUE(ReadFetchSpool(site.Spool).Articles.empty()) << c.what;
    }
  }
}

TEST_F(QwkfetchFaults, AuthinfoWithAnOwnerOnlyPasswordFile) {
  Start({{"misc.test"}});
  Load(CorpusArticles("misc.test", "p", 0, 2));
  const std::string password = "pw-Zq8-never-shown";
  ASSERT_EQ(RequireAuthinfo(Server, "reader", password), "");
  struct Case {
    const char* what;
    std::string password;
    mode_t mode;
    int exit_code;
  } cases[] = {
      {"right", password, 0600, 0},
      {"wrong", "not-the-pw-4711", 0600, 1},
      {"readable by others", password, 0644, 2},
      {"readable by the group", password, 0640, 2},
  };
  for (const Case& c : cases) {
    FetchSite site;
    WriteFetchSite(site, {"misc.test"}, PlainSettings(Server.Port, "user = reader\npassword-file = pw\n"));
    WriteFileBytes(site.Dir / "pw", c.password + "\n");
    ::chmod((site.Dir / "pw").c_str(), c.mode);
    ShellResult r = RunQwkfetch(site);
    EXPECT_EQ(r.ExitCode, c.exit_code) << c.what << ": " << r.Err;
    EXPECT_EQ((r.Out + r.Err).find(c.password), std::string::npos) << c.what;
    if (c.exit_code == 0) {
      EXPECT_EQ(r.Out, "Fetched 2 articles from 1 group: misc.test 2\n") << c.what;
    } else {
      EXPECT_TRUE(ReadFetchSpool(site.Spool).Articles.empty()) << c.what;
    }
    if (c.exit_code == 2) {
      EXPECT_NE(r.Err.find(site.Dir / "pw"), std::string::npos) << c.what << ": " << r.Err;
    }
  }
}
