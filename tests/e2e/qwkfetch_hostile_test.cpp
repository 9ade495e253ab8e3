// qwkfetch against a server that breaks the protocol on purpose
// (tests/support/hostile_nntp.py), one behaviour a case, in the middle one
// of three groups: the answer that does not check out is named, nothing of
// it is marked done, the group after it is fetched, no run is held for
// long; and a run against the same server answering honestly then stores
// every article exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "support/fetch_fixture.h"

namespace {

const std::vector<std::string> Groups = {"g.first", "g.hostile", "g.after"};

std::string Id(const std::string& group, int n) { return "<" + std::to_string(n) + "." + group + "@hostile.test>"; }

// Each article of the three groups once, but those left out.
std::map<std::string, int> EveryArticleOnce(const std::vector<std::string>& left_out = {}) {
  std::map<std::string, int> ids;
  for (const std::string& g : Groups)
    for (int n = 1; n <= 10; ++n) ids[Id(g, n)] = 1;
  for (const std::string& id : left_out) ids.erase(id);
  return ids;
}

struct Fetched {
  ShellResult Result;
  long long Seconds = 0;
};

// One qwkfetch run against hostile_nntp.py in the mode.
Fetched FetchFrom(FetchSite& site, const std::string& mode, const std::string& more_settings = "") {
  ScriptServer server;
  std::string started = StartScriptServer(server, "hostile_nntp.py", mode);
  EXPECT_EQ(started, "");
  WriteFileBytes(site.Dir / "HOMEBBS.NNTP", "server = 127.0.0.1\nport = " + std::to_string(server.Port) +
                                                "\ntls = off\ntimeout = 4\n" + more_settings);
  auto start = std::chrono::steady_clock::now();
  Fetched f{RunQwkfetch(site)};
  f.Seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  return f;
}

TEST(QwkfetchHostile, EachBrokenAnswerPassesItsGroupOverAndAnHonestRunGetsTheRest) {
  struct Case {
    const char* mode;
    const char* reason;  // a part of what standard error says of g.hostile
  } cases[] = {
      {"over-newest-first", "the overview lists 9 after 10 (not in ascending order)"},
      {"over-number-5x", "number \"5x\" is not a whole number"},
      {"over-number-plus", "number \"+6\" is not a whole number"},
      {"over-number-2-63", "number \"9223372036854775807\" is not a whole number"},
      {"over-outside", "the overview lists 11 for 1-10"},
      {"article-other-number", "answered ARTICLE 3 with \"220 4 <4.g.hostile@hostile.test>"},
      {"article-other-id", "answered ARTICLE 3 with <other@hostile.test>, the overview said <3.g.hostile@hostile.test>"},
      {"article-without-text", "the text of article 3 does not begin with a header: \"220 4"},
      {"block-after-group", "the server sent more after GROUP than its one line"},
      {"group-near-2-63", "are not whole numbers from 0 to 2^31-1"},
      {"group-negative", "\"211 10 -5 10 g.hostile\" are not whole numbers"},
      {"group-count-disagrees", "the count and range of \"211 10 10 1 g.hostile\" do not agree"},
      {"status-line-long", "the server sent a status line of more than 4096 bytes"},
      {"slow-status", "did not send a whole reply in the time allowed"},
      {"slow-text", "did not send a whole reply in the time allowed"},
      // Read as the answer to g.after's GROUP, sent behind article 10.
      {"block-after-last-article", "the server sent more after the last article than was asked for: \"220 10"},
      // Read as the answer to g.after's GROUP, asked behind g.hostile's
      // listing: the empty block after the second GROUP was taken for the
      // listing, and nothing of what it said may be marked.
      {"block-after-listing", "the server sent more after the overview than was asked for: \"224"},
      {"block-after-second-group", "the server sent more after the overview than was asked for: \"224"},
      // Its articles were asked behind the GROUP: they would come from g.first.
      {"group-gone-at-articles", "GROUP: 411 gone a moment ago: passed over"},
      // The same through COMPRESS DEFLATE: the server flushes after each
      // reply, or after each byte of a slow one, and answers GROUP only on
      // a compressed connection, so g.after shows that the new connection
      // compressed again.
      {"block-after-group compress", "the server sent more after GROUP than its one line"},
      {"block-after-last-article compress", "the server sent more after the last article than was asked for"},
      {"block-after-second-group compress", "the server sent more after the overview than was asked for"},
      {"over-outside compress", "the overview lists 11 for 1-10"},
      {"article-other-id compress", "the overview said <3.g.hostile@hostile.test>"},
      {"status-line-long compress", "the server sent a status line of more than 4096 bytes"},
      {"slow-status compress", "did not send a whole reply in the time allowed"},
      {"slow-text compress", "did not send a whole reply in the time allowed"},
  };
  for (const Case& c : cases) {
    FetchSite site;
    WriteFetchSite(site, Groups, "");
    Fetched hostile = FetchFrom(site, c.mode);
    const ShellResult& r = hostile.Result;
    EXPECT_EQ(r.ExitCode, 1) << c.mode << ": " << r.Err;
    EXPECT_NE(r.Err.find("qwkfetch: g.hostile: "), std::string::npos) << c.mode << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.reason), std::string::npos) << c.mode << ": " << r.Err;
    EXPECT_EQ(r.Err.find("g.first"), std::string::npos) << c.mode << ": " << r.Err;
    EXPECT_NE(r.Out.find("g.first 10, g.hostile "), std::string::npos) << c.mode << ": " << r.Out;
    EXPECT_NE(r.Out.find(" passed over, g.after 10\n"), std::string::npos) << c.mode << ": " << r.Out;
    // A server that trickles holds the run for about the timeout a reply.
    EXPECT_LT(hostile.Seconds, 20) << c.mode;

    const bool compressed = std::string(c.mode).ends_with(" compress");
    Fetched honest = FetchFrom(site, compressed ? "honest compress" : "honest");
    EXPECT_EQ(honest.Result.ExitCode, 0) << c.mode << ": " << honest.Result.Err;
    EXPECT_EQ(honest.Result.Err, "") << c.mode;
    SpoolContents spool = ReadFetchSpool(site.Spool);
    EXPECT_EQ(spool.Fault, "") << c.mode;
    EXPECT_EQ(IdCounts(spool), EveryArticleOnce()) << c.mode;
  }
}

// g.hostile's GROUP asked again with its listing answers otherwise than
// when it was first asked: gone (the listing behind it would list g.first,
// the group selected before, and is dropped), or with fewer articles (the
// listing within the range asked says which are there).
TEST(QwkfetchHostile, AGroupChangedBetweenItsFirstGroupAndItsListingIsTakenAsItIsThen) {
  struct Case {
    const char* mode;
    const char* out;
    const char* err;
    std::vector<std::string> left_out;
    const char* newsrc;
  } cases[] = {
      {"group-gone-later", "Fetched 20 articles from 3 groups: g.first 10, g.hostile missing, g.after 10\n",
       "qwkfetch: no such group on 127.0.0.1: g.hostile (passed over, its state kept)\n",
       {Id("g.hostile", 1), Id("g.hostile", 2), Id("g.hostile", 3), Id("g.hostile", 4), Id("g.hostile", 5),
        Id("g.hostile", 6), Id("g.hostile", 7), Id("g.hostile", 8), Id("g.hostile", 9), Id("g.hostile", 10)},
       "g.first: 1-10\ng.after: 1-10\n"},
      {"group-shrinks-later", "Fetched 23 articles from 3 groups: g.first 10, g.hostile 3, g.after 10\n", "",
       {Id("g.hostile", 1), Id("g.hostile", 2), Id("g.hostile", 3), Id("g.hostile", 4), Id("g.hostile", 5),
        Id("g.hostile", 6), Id("g.hostile", 7)},
       "g.first: 1-10\ng.hostile: 1-10\ng.after: 1-10\n"},
  };
  for (const Case& c : cases) {
    FetchSite site;
    WriteFetchSite(site, Groups, "");
    Fetched f = FetchFrom(site, c.mode);
    EXPECT_EQ(f.Result.ExitCode, 0) << c.mode << ": " << f.Result.Err;
    EXPECT_EQ(f.Result.Out, c.out) << c.mode;
    EXPECT_EQ(f.Result.Err, c.err) << c.mode;
    EXPECT_EQ(IdCounts(ReadFetchSpool(site.Spool)), EveryArticleOnce(c.left_out)) << c.mode;
    EXPECT_EQ(ReadFileBytes(site.Spool + "/.newsrc"), c.newsrc) << c.mode;
  }
}

TEST(QwkfetchHostile, NamesThatAreNoGroupNamesArePassedOverAndNeverReachTheNewsrc) {
  FetchSite site;
  const std::vector<std::string> bad = {"bad:name", "with blank", "a,b", "wild*", "!not"};
  std::vector<std::string> list = {"g.first"};
  list.insert(list.end(), bad.begin(), bad.end());
  list.insert(list.end(), {"g.hostile", "g.after"});
  WriteFetchSite(site, list, "");
  Fetched f = FetchFrom(site, "honest");
  EXPECT_EQ(f.Result.ExitCode, 1) << f.Result.Err;
  for (const std::string& name : bad)
    EXPECT_NE(f.Result.Err.find("\"" + name + "\" in the conference list is not a newsgroup name: passed over"),
              std::string::npos)
        << name << ": " << f.Result.Err;
  EXPECT_EQ(IdCounts(ReadFetchSpool(site.Spool)), EveryArticleOnce());
  EXPECT_EQ(ReadFileBytes(site.Spool + "/.newsrc"), "g.first: 1-10\ng.hostile: 1-10\ng.after: 1-10\n");
  // The next run reads what this one wrote.
  f = FetchFrom(site, "honest");
  EXPECT_EQ(f.Result.ExitCode, 1) << f.Result.Err;
  EXPECT_NE(f.Result.Out.find("Fetched 0 articles"), std::string::npos) << f.Result.Out;
}

// Article 5 of g.hostile has 200,000 bytes, over a max-article-size of 64K;
// the overview says so, or claims 900 and the article is read and dropped.
TEST(QwkfetchHostile, AnArticleOverTheLimitIsNamedAndTheRestFetched) {
  const std::string named = "qwkfetch: g.hostile: article 5 <5.g.hostile@hostile.test> has 20";
  const std::string limit = " bytes, more than max-article-size (65536): ";
  struct Case {
    const char* mode;
    const char* oversize;
  } cases[] = {
      {"oversize-told", "retry"},
      {"oversize-untold", "retry"},
      {"oversize-told", "skip"},
      {"oversize-untold", "skip"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.mode) + " " + c.oversize;
    const std::string settings = "max-article-size = 64K\noversize = " + std::string(c.oversize) + "\n";
    const bool skip = std::string(c.oversize) == "skip";
    FetchSite site;
    WriteFetchSite(site, Groups, "");
    Fetched f = FetchFrom(site, c.mode, settings);
    EXPECT_EQ(f.Result.ExitCode, 0) << what << ": " << f.Result.Err;
    EXPECT_EQ(f.Result.Out, "Fetched 29 articles from 3 groups: g.first 10, g.hostile 9, g.after 10\n") << what;
    EXPECT_NE(f.Result.Err.find(named), std::string::npos) << what << ": " << f.Result.Err;
    EXPECT_NE(f.Result.Err.find(limit + (skip ? "marked done (oversize = skip)" : "passed over, asked for again")),
              std::string::npos)
        << what << ": " << f.Result.Err;
    // Named again every run until the settings say to pass it over.
    f = FetchFrom(site, c.mode, settings);
    EXPECT_EQ(f.Result.ExitCode, 0) << what << ": " << f.Result.Err;
    EXPECT_EQ(f.Result.Err.find(named) == std::string::npos, skip) << what << ": " << f.Result.Err;
    // An honest server's article 5 is small: fetched unless passed over.
    f = FetchFrom(site, "honest", settings);
    EXPECT_EQ(f.Result.ExitCode, 0) << what << ": " << f.Result.Err;
    EXPECT_EQ(IdCounts(ReadFetchSpool(site.Spool)),
              EveryArticleOnce(skip ? std::vector<std::string>{Id("g.hostile", 5)} : std::vector<std::string>{}))
        << what;
  }
}

// Article 4 of g.hostile says "Message-ID: <no-at-sign>": stored, named,
// and kept out of the history, whose lines stay Message-IDs.
TEST(QwkfetchHostile, AnArticleWithoutAMessageIdIsStoredButNotPutInTheHistory) {
  FetchSite site;
  WriteFetchSite(site, Groups, "");
  Fetched f = FetchFrom(site, "bad-message-id");
  EXPECT_EQ(f.Result.ExitCode, 0) << f.Result.Err;
  EXPECT_EQ(f.Result.Out, "Fetched 30 articles from 3 groups: g.first 10, g.hostile 10, g.after 10\n");
  EXPECT_NE(f.Result.Err.find("qwkfetch: g.hostile: article 4 has a Message-ID that is not one (<no-at-sign>): "
                              "stored, not put in the history"),
            std::string::npos)
      << f.Result.Err;
  std::map<std::string, int> once = EveryArticleOnce({Id("g.hostile", 4)});
  once["<no-at-sign>"] = 1;
  EXPECT_EQ(IdCounts(ReadFetchSpool(site.Spool)), once);
  const std::string history = ReadFileBytes(site.Spool + "/.history");
  EXPECT_EQ(history.find("no-at-sign"), std::string::npos);
  EXPECT_NE(history.find(Id("g.hostile", 5) + "\t"), std::string::npos);
}

}  // namespace
