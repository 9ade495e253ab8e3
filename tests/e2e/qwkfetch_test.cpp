// qwkfetch against a private INN: first fetch, nothing twice, cross-posts
// once, the per-run limit carried over, gaps, a missing group, a renumbered
// group, the lock, and the faults of the call and the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/fetch_fixture.h"
#include "support/inn_fetch_test.h"
#include "support/inn_server.h"

namespace fs = std::filesystem;

namespace {
using QwkfetchTest = InnFetchTest;

std::vector<std::string> Ids(const std::string& tag, int first, int last) {
  std::vector<std::string> ids;
  for (int n = first; n <= last; ++n) ids.push_back("<fetch-" + tag + "-" + std::to_string(n) + "@zt.home.arpa>");
  return ids;
}
}  // namespace

TEST_F(QwkfetchTest, FirstFetchTakesTheNewestThenNothingAgainThenEachNewArticleOnce) {
  Start({"misc.test"});
  Load(CorpusArticles("misc.test", "a", 1, 10));
  WriteFetchSite(Site, {"misc.test"}, PlainSettings(Server.Port, "first-fetch = 4\n"));
  ShellResult r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 4 articles from 1 group: misc.test 4\n");
  EXPECT_EQ(r.Err, "");
  ExpectSpoolHolds(Site, Ids("a", 7, 10));
  EXPECT_EQ(ReadFileBytes(Site.Spool + "/.newsrc"), "misc.test: 1-10\n");

  r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 0 articles from 1 group: misc.test 0\n");

  Load(CorpusArticles("misc.test", "a", 11, 3));
  r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 3 articles from 1 group: misc.test 3\n");
  std::vector<std::string> all = Ids("a", 7, 13);
  ExpectSpoolHolds(Site, all);
  EXPECT_EQ(ReadFileBytes(Site.Spool + "/.newsrc"), "misc.test: 1-13\n");
  // Each run's file sorts after the one before.
  std::vector<std::string> files;
  for (const SpooledArticle& a : ReadFetchSpool(Site.Spool).Articles)
    if (files.empty() || files.back() != a.File) files.push_back(a.File);
  EXPECT_EQ(files.size(), 2u);
  std::string history = ReadFileBytes(Site.Spool + "/.history");
  for (const std::string& id : all) EXPECT_NE(history.find(id + "\t"), std::string::npos) << id;
}

TEST_F(QwkfetchTest, CrossPostsAreStoredOnceAndTheLimitCarriesOver) {
  Start({"a.test", "b.test"});
  Load(CorpusArticles("a.test,b.test", "x", 1, 5));
  Load(CorpusArticles("b.test", "b", 1, 3));
  WriteFetchSite(Site, {"a.test", "b.test"}, PlainSettings(Server.Port, "max-per-group = 3\n"));
  ShellResult r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // a.test: x1-x3; b.test passes x1-x3 over and takes x4, x5, b1.
  EXPECT_EQ(r.Out, "Fetched 6 articles from 2 groups: a.test 3, b.test 3\n");
  EXPECT_EQ(ReadFileBytes(Site.Spool + "/.newsrc"), "a.test: 1-3\nb.test: 1-6\n");
  r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 2 articles from 2 groups: a.test 0, b.test 2\n");
  EXPECT_EQ(ReadFileBytes(Site.Spool + "/.newsrc"), "a.test: 1-5\nb.test: 1-8\n");
  std::vector<std::string> all = Ids("x", 1, 5), b = Ids("b", 1, 3);
  all.insert(all.end(), b.begin(), b.end());
  ExpectSpoolHolds(Site, all);
}

TEST_F(QwkfetchTest, GapsAreDoneAndAMissingGroupIsNamedAndPassedOver) {
  Start({"misc.test"});
  Load(CorpusArticles("misc.test", "g", 1, 6));
  ASSERT_EQ(CancelArticle(Server, "<fetch-g-2@zt.home.arpa>"), "");
  ASSERT_EQ(CancelArticle(Server, "<fetch-g-6@zt.home.arpa>"), "");
  WriteFetchSite(Site, {"gone.test", "misc.test"}, PlainSettings(Server.Port));
  WriteFileBytes(Site.Spool + "/.newsrc", "gone.test: 1-5\nother.group! 1-9\n");
  ShellResult r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 4 articles from 2 groups: gone.test missing, misc.test 4\n");
  EXPECT_EQ(r.Err, "qwkfetch: no such group on 127.0.0.1: gone.test (passed over, its state kept)\n");
  EXPECT_EQ(ReadFileBytes(Site.Spool + "/.newsrc"), "gone.test: 1-5\nother.group! 1-9\nmisc.test: 1-6\n");
  ExpectSpoolHolds(Site, {"<fetch-g-1@zt.home.arpa>", "<fetch-g-3@zt.home.arpa>", "<fetch-g-4@zt.home.arpa>",
                        "<fetch-g-5@zt.home.arpa>"});

  // Only missing groups: nothing could be fetched.
  WriteFetchSite(Site, {"gone.test"}, PlainSettings(Server.Port));
  r = RunQwkfetch(Site);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out, "fetching failed: none of the listed groups is on 127.0.0.1\n");
}

// Numbers that went down: the group is fetched as on its first fetch, and
// the history keeps out what is stored already.
TEST_F(QwkfetchTest, ARenumberedGroupIsDetectedAndNothingIsStoredTwice) {
  Start({"misc.test"});
  Load(CorpusArticles("misc.test", "r", 1, 5));
  WriteFetchSite(Site, {"misc.test"}, PlainSettings(Server.Port));
  ASSERT_EQ(RunQwkfetch(Site).ExitCode, 0);
  WriteFileBytes(Site.Spool + "/.newsrc", "misc.test: 1-900\n");
  Load(CorpusArticles("misc.test", "r", 6, 2));
  ShellResult r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Err.find("misc.test: the server's numbers went down (highest 7, 900 done)"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 2 articles from 1 group: misc.test 2\n");
  ExpectSpoolHolds(Site, Ids("r", 1, 7));
}

// A crash after a spool file's rename and before the state's: the state of
// before it is put back, and the next run stores nothing twice.
TEST_F(QwkfetchTest, ASpoolFileTheStateDoesNotRecordIsNotFetchedAgain) {
  Start({"misc.test"});
  Load(CorpusArticles("misc.test", "c", 1, 3));
  WriteFetchSite(Site, {"misc.test"}, PlainSettings(Server.Port));
  ASSERT_EQ(RunQwkfetch(Site).ExitCode, 0);
  const std::string newsrc = ReadFileBytes(Site.Spool + "/.newsrc"), history = ReadFileBytes(Site.Spool + "/.history");
  Load(CorpusArticles("misc.test", "c", 4, 3));
  ASSERT_EQ(RunQwkfetch(Site).ExitCode, 0);
  WriteFileBytes(Site.Spool + "/.newsrc", newsrc);
  WriteFileBytes(Site.Spool + "/.history", history);
  ShellResult r = RunQwkfetch(Site);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "Fetched 0 articles from 1 group: misc.test 0\n");
  ExpectSpoolHolds(Site, Ids("c", 1, 6));
  EXPECT_EQ(ReadFileBytes(Site.Spool + "/.newsrc"), "misc.test: 1-6\n");
}

TEST_F(QwkfetchTest, OneFetchASpoolAndTheLockPassedDownByItsHolder) {
  Start({"misc.test"});
  Load(CorpusArticles("misc.test", "l", 1, 2));
  WriteFetchSite(Site, {"misc.test"}, PlainSettings(Server.Port));
  const std::string lock = ShellQuote(Site.Spool + "/.lock");
  const std::string fetch = "timeout 60 " + ShellQuote(QWKFETCH_BINARY) + " " + ShellQuote(Site.Config);
  // Held by another: refused. Held by the caller and named: used.
  ShellResult r = RunShell("( flock -n 9 || exit 99; " + fetch + "; echo \"held $?\"; ZT_SPOOL_LOCK_FD=9 " + fetch +
                           "; echo \"passed $?\" ) 9>" + lock);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("held 1\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Err.find("Another qwkfetch (or qwksync) holds " + Site.Spool + "/.lock"), std::string::npos) << r.Err;
  EXPECT_NE(r.Out.find("Fetched 2 articles from 1 group: misc.test 2\npassed 0\n"), std::string::npos) << r.Out;
  // A descriptor that is not the lock is refused.
  r = RunShell("ZT_SPOOL_LOCK_FD=0 " + fetch);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("ZT_SPOOL_LOCK_FD=0 is not open on"), std::string::npos) << r.Err;
  ExpectSpoolHolds(Site, Ids("l", 1, 2));
}

TEST(Qwkfetch, AConfigurationThatWillNotReadIsNamedOnce) {
  FetchSite site;
  WriteFetchSite(site, {"misc.test"}, PlainSettings(119));
  WriteFileBytes(site.Config, ReadFileBytes(site.Config) + std::string(2 << 20, 'x'));
  ShellResult r = RunQwkfetch(site);
  EXPECT_EQ(r.ExitCode, 1);
  const std::string said = "Unable to open CFG file: " + site.Config + ": too large";
  std::size_t at = r.Err.find(said);
  ASSERT_NE(at, std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find(said, at + 1), std::string::npos) << "said twice: " << r.Err;
}

TEST(Qwkfetch, AWrongCallOrSettingEndsWithCode2AndItsReason) {
  FetchSite site;
  WriteFetchSite(site, {"misc.test"}, PlainSettings(119));
  struct Case {
    const char* what;
    std::string command;
    std::string err;  // a part of standard error
  } cases[] = {
      {"no argument", ShellQuote(QWKFETCH_BINARY), "Usage: qwkfetch CONFIG"},
      {"two arguments", ShellQuote(QWKFETCH_BINARY) + " a b", "Usage: qwkfetch CONFIG"},
      {"no such configuration", ShellQuote(QWKFETCH_BINARY) + " " + ShellQuote(site.Dir / "NONE"),
       "Unable to open CFG file: " + site.Dir / "NONE.CFG"},
  };
  for (const Case& c : cases) {
    ShellResult r = RunShell(c.command);
    EXPECT_EQ(r.ExitCode, 2) << c.what;
    EXPECT_NE(r.Err.find(c.err), std::string::npos) << c.what << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << c.what;
  }
  struct Setting {
    const char* what;
    std::vector<std::string> groups;
    std::string settings;
    std::string err;
  } settings[] = {
      {"an unknown key", {"misc.test"}, "server = x\ncolour = red\n", "HOMEBBS.NNTP:2:"},
      {"no server", {"misc.test"}, "port = 119\n", "HOMEBBS.NNTP"},
      {"a list without groups", {}, PlainSettings(119), "names no group"},
  };
  for (const Setting& s : settings) {
    WriteFetchSite(site, s.groups, s.settings);
    ShellResult r = RunQwkfetch(site);
    EXPECT_EQ(r.ExitCode, 2) << s.what;
    EXPECT_NE(r.Err.find(s.err), std::string::npos) << s.what << ": " << r.Err;
  }
  WriteFetchSite(site, {"misc.test"}, PlainSettings(119));
  fs::remove_all(site.Spool);
  ShellResult r = RunQwkfetch(site);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("the spool directory " + site.Spool + "/ does not exist"), std::string::npos) << r.Err;
}
