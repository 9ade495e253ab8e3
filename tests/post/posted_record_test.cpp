// The poster's record of what it posted to each server: what it holds for
// this server is not sent again, not even asked for; what it holds for
// another server, or holds no longer (90 days), goes out; a record that does
// not read, or a link or a directory at its name, stops the posting with the
// files kept; a record that cannot be written after the server took an
// article stops the rest.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "post/posted_record.h"
#include "support/post_news_server.h"
#include "support/post_site.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t Day = 24 * 60 * 60;

std::string Entry(const std::string& id, const std::string& server, std::int64_t when) {
  return id + "\t" + server + "\t" + std::to_string(when) + "\n";
}

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace

// Lines that read and lines that do not, the one at fault named; a record
// written keeps the last 90 days and the newest entries, oldest first, and
// reads back to the same text.
TEST(PostedRecord, ReadsWhatItWritesAndKeepsNinetyDaysOfTheNewest) {
  struct Case {
    const char* What;
    std::string Text;
    const char* Fault;  // "" : reads
  } cases[] = {
      {"empty", "", ""},
      {"two servers", Entry("<a@x>", "news:119", 5) + Entry("<a@x>", "other:563", 6), ""},
      {"no end of line at the end", "<a@x>\tnews:119\t5", ""},
      {"an empty line", Entry("<a@x>", "news:119", 5) + "\n", "line 2: "},
      {"no server", "<a@x>\t\t5\n", "line 1: "},
      {"blanks for tabs", "<a@x> news:119 5\n", "line 1: "},
      {"no <...>", Entry("a@x", "news:119", 5), "line 1: "},
      {"a blank in the ID", Entry("<a @x>", "news:119", 5), "line 1: "},
      {"seconds that do not read", "<a@x>\tnews:119\t5s\n", "line 1: "},
      {"negative seconds", Entry("<a@x>", "news:119", -5), "line 1: "},
      {"a fourth field", "<a@x>\tnews:119\t5\textra\n", "line 1: "},
      {"a CR", "<a@x>\tnews:119\t5\r\n", "line 1: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    PostedRecord record;
    std::string fault;
    bool reads = ParsePostedRecord(c.Text, record, fault);
    EXPECT_EQ(reads, *c.Fault == '\0') << fault;
    if (!reads) {
      EXPECT_EQ(fault.rfind(c.Fault, 0), 0u) << fault;
    }
  }

  PostedRecord record;
  std::string fault;
  const std::int64_t now = 1'800'000'000;
  ASSERT_TRUE(ParsePostedRecord(Entry("<old@x>", "news:119", now - 90 * Day) + Entry("<kept@x>", "news:119", now - 89 * Day) +
                                    Entry("<kept@x>", "other:119", now),
                                record, fault));
  EXPECT_TRUE(WasPosted(record, "news:119", "<kept@x>"));
  EXPECT_FALSE(WasPosted(record, "news:119", "<KEPT@x>"));
  EXPECT_FALSE(WasPosted(record, "news:563", "<kept@x>"));
  const std::string written = FormatPostedRecord(record, now);
  EXPECT_EQ(written, Entry("<kept@x>", "news:119", now - 89 * Day) + Entry("<kept@x>", "other:119", now));
  PostedRecord again;
  ASSERT_TRUE(ParsePostedRecord(written, again, fault));
  EXPECT_EQ(FormatPostedRecord(again, now), written);

  PostedRecord many;
  for (std::size_t i = 0; i < PostedKeepEntries + 5; ++i)
    many.PostedAt["s:1\t<" + std::to_string(i) + "@x>"] = now - 1000 + static_cast<std::int64_t>(i);
  std::string text = FormatPostedRecord(many, now);
  EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), PostedKeepEntries);
  EXPECT_EQ(text.rfind("<5@x>\t", 0), 0u) << text.substr(0, 40);  // the five oldest dropped
}

// qwkpost CONFIG with the record in each state, one article with a
// Message-ID and one without: which went out, what the run said, and what
// the record holds after it.
TEST(PostedRecord, WhatItHoldsForTheServerIsNotSentAgain) {
  const std::string with_id = PostSiteArticle("a", "Message-ID: <a1@zt.home.arpa>\n");
  const std::string without_id = PostSiteArticle("b", "");
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  enum class Plant { None, Text, Link, Directory, TemporaryTaken };
  struct Case {
    const char* What;
    Plant Planted;
    std::string Text;  // of the record (Plant::Text), "SERVER" standing for this server
    int ExitCode;
    int Sent;           // articles sent with POST
    const char* Said;   // on standard output ("" : nothing asked of it)
    const char* Error;  // on standard error ("" : none)
  } cases[] = {
      {"no record", Plant::None, "", 0, 2, "/2.art' <a1@zt.home.arpa>\n", ""},
      {"recorded for this server", Plant::Text, Entry("<a1@zt.home.arpa>", "SERVER", now - 89 * Day), 0, 1,
       "/2.art' <a1@zt.home.arpa> (posted already: not sent again)\n", ""},
      {"recorded for another server", Plant::Text, Entry("<a1@zt.home.arpa>", "news.example.net:119", now), 0, 2,
       "/2.art' <a1@zt.home.arpa>\n", ""},
      {"recorded 90 days ago", Plant::Text, Entry("<a1@zt.home.arpa>", "SERVER", now - 90 * Day - 60), 0, 2,
       "/2.art' <a1@zt.home.arpa>\n", ""},
      {"a line that does not read", Plant::Text, Entry("<a1@zt.home.arpa>", "SERVER", now) + "<b@x> SERVER 5\n", 1, 0, "",
       "': line 2: not \"<message-id> TAB server TAB seconds\"; nothing is posted, '"},
      {"a link at its name", Plant::Link, "", 1, 0, "", "': a symbolic link (not followed); nothing is posted, '"},
      {"a directory at its name", Plant::Directory, "", 1, 0, "", "': not an ordinary file; nothing is posted, '"},
      {"its temporary name taken", Plant::TemporaryTaken, "", 1, 1, "",
       "' <87274cec07fa8bf8b54455c1e323b1002127562f499e0d6755df8a1fa6741880@zt.home.arpa> but cannot record it: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FakeNntpServer server;
    PostServerLog log;
    const bool connects = c.Sent > 0;
    if (connects) StartPostServer(server, {}, log);
    PostSite site(connects ? server.Port : 9);  // port 9 : a connection would fail
    const std::string record = site.News + "/.qwkpost.posted";
    const std::string name = "127.0.0.1:" + std::to_string(connects ? server.Port : 9);
    const std::string target = site.Root / "elsewhere";
    WriteFileBytes(target, "the user's own file\n");
    std::string text = c.Text;
    for (std::size_t at; (at = text.find("SERVER")) != std::string::npos;) text.replace(at, 6, name);
    if (c.Planted == Plant::Text) WriteFileBytes(record, text);
    if (c.Planted == Plant::Link) fs::create_symlink(target, record);
    if (c.Planted == Plant::Directory) fs::create_directory(record);
    if (c.Planted == Plant::TemporaryTaken) fs::create_directory(site.News + "/..qwkpost.posted.tmp");
    WriteFileBytes(site.News + "/1.art", without_id);
    WriteFileBytes(site.News + "/2.art", with_id);
    ShellResult r = site.Post();
    if (connects) FakeServerJoin(server);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Out << r.Err;
    EXPECT_EQ(static_cast<int>(log.Articles.size()), c.Sent);
    if (*c.Said) {
      EXPECT_NE(r.Out.find(c.Said), std::string::npos) << r.Out;
    }
    if (*c.Error) {
      EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
    } else {
      EXPECT_EQ(r.Err, "");
    }
    EXPECT_EQ(ReadFileBytes(target), "the user's own file\n");
    if (c.ExitCode == 1) {
      // Nothing more went out: what was not posted is kept as it was.
      EXPECT_EQ(ReadFileBytes(site.News + "/2.art"), with_id);
      EXPECT_EQ(PathExists(site.News + "/1.art"), c.Sent == 0);
      if (c.Planted == Plant::Text) {
        EXPECT_EQ(ReadFileBytes(record), text);
      }
      if (c.Planted == Plant::Link) {
        EXPECT_TRUE(fs::is_symlink(record));
      }
      continue;
    }
    EXPECT_FALSE(PathExists(site.News + "/1.art"));
    EXPECT_FALSE(PathExists(site.News + "/2.art"));
    if (c.Sent == 0) continue;
    // Both are in the record now, for this server, and the owner alone reads it.
    PostedRecord after;
    ASSERT_EQ(ReadPostedRecord(record, now, after), "");
    EXPECT_TRUE(WasPosted(after, name, "<a1@zt.home.arpa>"));
    EXPECT_EQ(after.PostedAt.size(), (c.Text.find("news.example.net") != std::string::npos ? 3u : 2u));
    struct stat st {};
    ASSERT_EQ(::lstat(record.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Count(log.Commands, "STAT <a1@zt.home.arpa>"), c.Sent == 2 ? 1 : 0);
  }
}
