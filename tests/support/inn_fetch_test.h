#pragma once
// The fixture of the fetch tests against the private INN: skipped (in the
// set-up, where a skip ends the test) without INN or the corpus; a server
// started with the groups, articles loaded and remembered as served, and
// the check that a spool holds each of them once with its body.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/fetch_fixture.h"
#include "support/inn_server.h"

class InnFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
    if (std::string missing = CorpusMissing(); !missing.empty()) GTEST_SKIP() << missing;
  }
  void Start(const std::vector<std::string>& groups) {
    InnOptions options;
    options.Groups = groups;
    ASSERT_EQ(StartInn(Server, options), "");
  }
  void Load(const std::vector<std::string>& articles) {
    InnLoad load = LoadArticles(Server, articles);
    ASSERT_EQ(load.Error, "");
    ASSERT_EQ(load.Taken(), static_cast<int>(articles.size()));
    for (const std::string& a : articles) Loaded[IdOf(a)] = AsServed(a);
  }
  static std::string IdOf(const std::string& article) {
    std::size_t at = article.find("\nMessage-ID: ") + 13;
    return article.substr(at, article.find('\n', at) - at);
  }
  // The spool holds each of the ids once, none other, bodies as loaded.
  void ExpectSpoolHolds(const FetchSite& site, const std::vector<std::string>& ids) {
    SpoolContents spool = ReadFetchSpool(site.Spool);
    EXPECT_EQ(spool.Fault, "");
    std::map<std::string, int> wanted;
    for (const std::string& id : ids) wanted[id] = 1;
    EXPECT_EQ(IdCounts(spool), wanted);
    for (const SpooledArticle& a : spool.Articles)
      if (auto it = Loaded.find(IdOf(a.Text)); it != Loaded.end()) {
        EXPECT_EQ(BodyOf(a.Text), BodyOf(it->second)) << it->first;
      }
  }
  std::vector<std::string> AllLoaded() const {
    std::vector<std::string> ids;
    for (const auto& [id, text] : Loaded) ids.push_back(id);
    return ids;
  }
  InnServer Server;
  FetchSite Site;
  std::map<std::string, std::string> Loaded;  // Message-ID -> article as loaded
};
