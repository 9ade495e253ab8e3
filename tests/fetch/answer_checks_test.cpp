// The checks of a server's answers and of the names that reach qwkfetch's
// files: what reads as asked, and a reason for each way it does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fetch/answer_checks.h"

namespace {

TEST(GroupReplyCheck, TakesNumbersWithinTheBoundForTheGroupAsked) {
  struct Case {
    const char* status;
    const char* fault;  // a part of the reason, "" when it reads
    long count, low, high;
  } cases[] = {
      {"211 10 1 10 misc.test", "", 10, 1, 10},
      {"211 3 5 2000 misc.test", "", 3, 5, 2000},
      {"211 0 0 0 misc.test", "", 0, 0, 0},
      {"211 0 11 10 misc.test", "", 0, 11, 10},  // empty, marks past the last
      {"211 1 2147483647 2147483647 misc.test", "", 1, 2147483647, 2147483647},
      {"211 1 2147483648 2147483648 misc.test", "not whole numbers", 0, 0, 0},
      {"211 10 9223372036854775800 9223372036854775807 misc.test", "not whole numbers", 0, 0, 0},
      {"211 10 -5 10 misc.test", "not whole numbers", 0, 0, 0},
      {"211 10 +1 10 misc.test", "not whole numbers", 0, 0, 0},
      {"211 10 1 1x misc.test", "not whole numbers", 0, 0, 0},
      {"211 10 1  10 misc.test", "not whole numbers", 0, 0, 0},
      {"211 10 1", "not whole numbers", 0, 0, 0},
      {"211 10 10 1 misc.test", "do not agree", 0, 0, 0},
      {"211 11 1 10 misc.test", "do not agree", 0, 0, 0},
      {"211 1 0 10 misc.test", "do not agree", 0, 0, 0},
      {"211 10 1 10 other.test", "another group", 0, 0, 0},
      {"211 10 1 10", "another group", 0, 0, 0},
      {"211 10 1 10 misc.test group selected", "", 10, 1, 10},  // text after the arguments
  };
  for (const Case& c : cases) {
    GroupNumbers n;
    std::string fault = CheckGroupReply(c.status, "misc.test", n);
    if (*c.fault == '\0') {
      EXPECT_EQ(fault, "") << c.status;
      EXPECT_EQ(n.Count, c.count) << c.status;
      EXPECT_EQ(n.Low, c.low) << c.status;
      EXPECT_EQ(n.High, c.high) << c.status;
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.status << ": " << fault;
    }
  }
}

std::string OverLine(const std::string& number, const std::string& id = "<a@b>", const std::string& bytes = "900") {
  return number + "\tSubject\tFrom\tDate\t" + id + "\t\t" + bytes + "\t3\n";
}

TEST(OverBlockCheck, EveryLineWholeInRangeAndAscending) {
  struct Case {
    std::string block;
    const char* fault;  // a part of the reason, "" when it reads
  } cases[] = {
      {"", ""},
      {OverLine("3") + OverLine("5") + OverLine("10"), ""},
      {OverLine("5") + OverLine("3"), "lists 3 after 5 (not in ascending order)"},
      {OverLine("4") + OverLine("4"), "lists 4 after 4"},
      {OverLine("3") + OverLine("5x"), "\"5x\" is not a whole number"},
      {OverLine("+6"), "\"+6\" is not a whole number"},
      {OverLine("-6"), "\"-6\""},
      {OverLine(" 6"), "\" 6\""},
      {OverLine(""), "\"\""},
      {OverLine("9223372036854775807"), "\"9223372036854775807\""},
      {OverLine("2"), "lists 2 for 3-10"},
      {OverLine("11"), "lists 11 for 3-10"},
      {"\n", "\"\""},
  };
  for (const Case& c : cases) {
    std::vector<OverEntry> entries;
    std::string fault = CheckOverBlock(c.block, 3, 10, entries);
    if (*c.fault == '\0') EXPECT_EQ(fault, "") << c.block;
    else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.block << ": " << fault;
  }
}

TEST(OverBlockCheck, GivesEachLinesIdAndSizeWhenTheyRead) {
  std::vector<OverEntry> entries;
  ASSERT_EQ(CheckOverBlock(OverLine("3", "<x@y.z>", "1234") + OverLine("4", "no-id", "") + "5\tshort line\n", 1,
                           5, entries),
            "");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Number, 3);
  EXPECT_EQ(entries[0].Id, "<x@y.z>");
  EXPECT_EQ(entries[0].Bytes, 1234);
  EXPECT_EQ(entries[1].Id, "");
  EXPECT_EQ(entries[1].Bytes, -1);
  EXPECT_EQ(entries[2].Number, 5);
  EXPECT_EQ(entries[2].Id, "");
}

TEST(ArticleStatusCheck, TheNumberAndIdAskedFor) {
  struct Case {
    const char* status;
    const char* overview_id;
    const char* fault;
  } cases[] = {
      {"220 7 <a@b>", "<a@b>", ""},
      {"220 7 <a@b> article follows", "", ""},
      {"220 7 <not-an-id>", "", ""},  // kept out of the history later
      {"220 8 <a@b>", "<a@b>", "answered ARTICLE 7 with \"220 8 <a@b>\""},
      {"220 07x <a@b>", "", "answered ARTICLE 7"},
      {"220 7 <c@d>", "<a@b>", "with <c@d>, the overview said <a@b>"},
      {"220 7", "", "gives no Message-ID"},
      {"220 7 a@b", "", "gives no Message-ID"},
  };
  for (const Case& c : cases) {
    std::string fault = CheckArticleStatus(c.status, 7, c.overview_id);
    if (*c.fault == '\0') EXPECT_EQ(fault, "") << c.status;
    else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.status << ": " << fault;
  }
}

TEST(ArticleStatusCheck, GivesTheIdWordOfTheLine) {
  EXPECT_EQ(ArticleStatusId("220 7 <a@b> article retrieved"), "<a@b>");
  EXPECT_EQ(ArticleStatusId("220 7 <a@b>"), "<a@b>");
  EXPECT_EQ(ArticleStatusId("220 7"), "");
}

TEST(ArticleTextCheck, BeginsWithAHeaderField) {
  EXPECT_TRUE(BeginsWithHeaderField("Path: a!b\nSubject: x\n\nbody\n"));
  EXPECT_TRUE(BeginsWithHeaderField("X-Odd:\n\n"));
  EXPECT_FALSE(BeginsWithHeaderField("220 4 <4@b>\nPath: a\n"));
  EXPECT_FALSE(BeginsWithHeaderField(": no name\n"));
  EXPECT_FALSE(BeginsWithHeaderField("\nPath: a\n"));
  EXPECT_FALSE(BeginsWithHeaderField(""));
}

TEST(NameChecks, GroupNamesThatNewsrcAndWildmatsCanHold) {
  for (const std::string& good : std::vector<std::string>{"misc.test", "comp.lang.c++", "alt.fan.x-y_z", "a", "de.etc.\"quoted\"",
                           std::string(497, 'g')})
    EXPECT_TRUE(IsGroupName(good)) << good;
  for (const std::string& bad : std::vector<std::string>{"", "bad:name", "with blank", "tab\tname", "a,b", "wild*", "what?", "set[ab]",
                          "back\\slash", "!negated", "del\x7f", "high\xe4", std::string(498, 'g'),
                          std::string("nul\0x", 5)})
    EXPECT_FALSE(IsGroupName(bad)) << bad;
}

TEST(NameChecks, MessageIdsOfTheArticleFormat) {
  for (const std::string& good : std::vector<std::string>{"<a@b>", "<1.2.3@host.example>", "<x+y=z@[10.0.0.1]>", "<a!#$%&'*+-/=?^_`{|}~@b>",
                           "<" + std::string(246, 'i') + "@b>"})
    EXPECT_TRUE(IsMessageId(good)) << good;
  for (const std::string& bad : std::vector<std::string>{"", "<>", "<@>", "a@b", "<ab>", "<a@b", "a@b>", "<a b@c>", "<a@b c>", "<a\t@b>",
                          "<a..b@c>", "<.a@b>", "<a.@b>", "<a@b.>", "<a@[x]y>", "<a@[x[y]>", "<a>b@c>",
                          "<a@b>>", "<\"q\"@b>", "<a@b\x80>", "<" + std::string(247, 'i') + "@b>"})
    EXPECT_FALSE(IsMessageId(bad)) << bad;
}

}  // namespace
