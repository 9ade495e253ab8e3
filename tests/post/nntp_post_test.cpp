// qwkpost CONFIG against a server of the test's own (tests/support/
// post_news_server): an article goes out once whatever the server does with
// a second copy, a lost line or a STAT it does not know; what cannot go out
// is set aside unsent with the reason; the password quoted back never shows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/post_news_server.h"
#include "support/post_site.h"
#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The Message-ID the server stored for each subject (the article it got
// first with that subject).
std::map<std::string, std::string> IdsBySubject(const PostServerLog& log) {
  std::map<std::string, std::string> ids;
  for (const std::string& text : log.Articles) {
    std::size_t s = text.find("\nSubject: "), m = text.find("Message-ID: <");
    if (s == std::string::npos || m == std::string::npos) continue;
    std::string subject = text.substr(s + 10, text.find('\n', s + 1) - s - 10);
    ids.emplace(subject, text.substr(m + 12, text.find('>', m) - m - 11));
  }
  return ids;
}

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace

// Two articles, one with a Message-ID and one without, posted in one run or
// the same files in two: the server ends with one copy of each, on a server
// that refuses a second copy as on one that takes it, after a line lost
// right after an article's text went out, and on a server without STAT
// (which is then posted to as before). The same files again are known by
// the poster's record and not even asked for; without the record (a run
// ended between the server's 240 and the record) STAT finds them. The
// STATs of a run all go out before the first answer is awaited.
TEST(QwkpostOverNntp, EachArticleReachesTheServerOnce) {
  const std::string with_id = PostSiteArticle("a", "Message-ID: <a1@zt.home.arpa>\n");
  const std::string without_id = PostSiteArticle("b", "");
  struct Case {
    const char* What;
    void (*Set)(PostServerPlan&);  // the server's ways
    int Runs;
    bool ForgetRecord;  // the record removed between the runs
    int ExitCode;
    int Posts;                      // articles sent with POST, all runs
    std::vector<std::string> Said;  // on standard output
  } cases[] = {
      {"plain server", [](PostServerPlan&) {}, 1, false, 0, 2,
       {"posted '", "/1.art' <", "@zt.home.arpa> (Message-ID added)\n", "/2.art' <a1@zt.home.arpa>\n"}},
      {"server holding one already", [](PostServerPlan& p) { p.Held = {"<a1@zt.home.arpa>"}, p.TakesSecondCopies = true; }, 1,
       false, 0, 1, {"/2.art' <a1@zt.home.arpa> (the server had it already)\n"}},
      {"the same files twice, to a server that takes second copies", [](PostServerPlan& p) { p.TakesSecondCopies = true; }, 2,
       false, 0, 2,
       {"(posted already: not sent again) (Message-ID added)\n", "/2.art' <a1@zt.home.arpa> (posted already: not sent again)\n"}},
      {"the same files twice, unrecorded, to a server that takes second copies",
       [](PostServerPlan& p) { p.TakesSecondCopies = true; }, 2, true, 0, 2,
       {"(the server had it already) (Message-ID added)\n"}},
      {"line lost after the text of the one without a Message-ID", [](PostServerPlan& p) { p.DropsAfterFirstText = true; }, 1,
       false, 0, 2, {"/1.art' <"}},
      {"server without STAT", [](PostServerPlan& p) { p.StatUnknown = true; }, 1, false, 0, 2,
       {"/2.art' <a1@zt.home.arpa>\n"}},
      {"STATs pipelined", [](PostServerPlan& p) { p.PipelinedStats = 2; }, 1, false, 0, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    PostServerPlan plan;
    c.Set(plan);
    FakeNntpServer server;
    PostServerLog log;
    // A run that finds every file in the record does not connect.
    const int connections = (c.ForgetRecord ? c.Runs : 1) + (plan.DropsAfterFirstText ? 1 : 0);
    StartPostServer(server, plan, log, connections);
    PostSite site(server.Port);
    ShellResult r;
    std::string out;
    for (int run = 0; run < c.Runs; ++run) {
      if (c.ForgetRecord) fs::remove(site.News + "/.qwkpost.posted");
      WriteFileBytes(site.News + "/1.art", without_id);
      WriteFileBytes(site.News + "/2.art", with_id);
      r = site.Post();
      out += r.Out;
      EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Out << r.Err;
      EXPECT_FALSE(PathExists(site.News + "/1.art"));
      EXPECT_FALSE(PathExists(site.News + "/2.art"));
    }
    FakeServerJoin(server);
    EXPECT_EQ(static_cast<int>(log.Articles.size()), c.Posts);
    std::map<std::string, std::string> ids = IdsBySubject(log);
    ids.emplace("a", "<a1@zt.home.arpa>");  // when it was never sent
    // Once each on the server, held before or posted in the test.
    for (const auto& [subject, id] : ids)
      EXPECT_EQ((plan.Held.count(id) ? 1 : 0) + (log.Copies.count(id) ? log.Copies.at(id) : 0), 1) << subject;
    for (const std::string& said : c.Said) EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
    // The Message-ID made for the article without one is of its bytes: the
    // same in every run, and STAT asked for it as for the other.
    ASSERT_TRUE(ids.count("b"));
    EXPECT_EQ(ids["b"].size(), 1 + 64 + 1 + std::string("zt.home.arpa>").size()) << ids["b"];
    EXPECT_EQ(Count(log.Commands, "STAT " + ids["b"]), connections);
    // The article as sent: the header field first, the text as the file has it.
    for (const std::string& text : log.Articles) {
      if (text.find("Subject: b\n") == std::string::npos) continue;
      EXPECT_EQ(text, "Message-ID: " + ids["b"] + "\n" + without_id.substr(0, without_id.find(".a line")) +
                            "..a line with a leading dot\n");
    }
    if (plan.PipelinedStats) {
      EXPECT_TRUE(log.StatsCameTogether);
      ASSERT_GE(log.Commands.size(), 4u);
      EXPECT_EQ(Count(std::vector<std::string>(log.Commands.begin() + 1, log.Commands.begin() + 3), "STAT <"), 2);
    }
  }
}

// What cannot go out is never sent: it goes to rejected/ as it is, beside a
// reason file of mode 0600, and the run ends with exit code 1; the others go
// out. A file over 1 MiB is not read (a sparse file of 1 GiB as well), one
// of exactly 1 MiB is sent; CR LF line ends are sent as lines.
TEST(QwkpostOverNntp, SetsAsideWhatCannotGoOutUnsent) {
  const std::string header = "From: a@zt.home.arpa\nNewsgroups: misc.test\n";
  auto sized = [&](const std::string& id, std::size_t size) {
    std::string start = header + "Message-ID: <" + id + "@zt.home.arpa>\nSubject: " + id + "\n\n";
    std::string text = start + std::string(size - start.size() - 1, 'x') + "\n";
    for (std::size_t at = start.size() + 70; at < text.size(); at += 71) text[at] = '\n';
    return text;
  };
  struct Case {
    const char* Name;
    std::string Text;
    const char* Reason;  // "" : sent
  } cases[] = {
      {"crlf.art", "From: a@zt.home.arpa\r\nNewsgroups: misc.test\r\nSubject: crlf\r\nMessage-ID: <crlf@zt>\r\n\r\nbody\r\n",
       ""},
      {"exact.art", sized("exact", 1 << 20), ""},
      {"big.art", sized("big", (1 << 20) + 1), "not sent: it is larger than 1048576 bytes (1 MiB)"},
      {"nul.art", header + "Subject: nul\n\nline one\nline\0two\n"s, "not sent: it holds a NUL byte (line 6)"},
      {"cr.art", header + "Subject: cr\n\nover\rwritten\n", "not sent: it holds a CR that ends no line (line 5)"},
      {"badid.art", header + "Subject: badid\nMessage-ID: none here\n\nbody\n",
       "not sent: its Message-ID field does not hold an ID in <...>"},
      {"longid.art", header + "Subject: longid\nMessage-ID: <" + std::string(240, 'l') + "@zt.home.arpa>\n\nbody\n",
       "not sent: its Message-ID is longer than 250 bytes"},
  };
  FakeNntpServer server;
  PostServerLog log;
  StartPostServer(server, {}, log);
  PostSite site(server.Port);
  for (const Case& c : cases) WriteFileBytes(site.News + "/" + c.Name, c.Text);
  std::string huge = site.News + "/huge.art";
  WriteFileBytes(huge, header);
  fs::resize_file(huge, std::uintmax_t{1} << 30);
  ShellResult r = site.Post();
  FakeServerJoin(server);
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_EQ(fs::file_size(site.Rejected("huge.art")), std::uintmax_t{1} << 30);
  EXPECT_NE(ReadFileBytes(site.Rejected("huge.art.reason")).find("larger than 1048576 bytes"), std::string::npos);
  int sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(PathExists(site.News + "/" + c.Name));
    if (*c.Reason == '\0') {
      ++sent;
      EXPECT_FALSE(PathExists(site.Rejected(c.Name)));
      continue;
    }
    EXPECT_EQ(ReadFileBytes(site.Rejected(c.Name)), c.Text);
    std::string reason = site.Rejected(std::string(c.Name) + ".reason");
    EXPECT_EQ(ReadFileBytes(reason).rfind(c.Reason, 0), 0u) << ReadFileBytes(reason);
    struct stat st {};
    ASSERT_EQ(::stat(reason.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(r.Err.find("qwkpost: '" + site.News + "/" + c.Name + "' is not sent: "), std::string::npos) << r.Err;
  }
  // Only the sound ones reached the server, each line without its CR.
  EXPECT_EQ(static_cast<int>(log.Articles.size()), sent);
  for (const std::string& text : log.Articles) {
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
  }
  EXPECT_EQ(Count(log.Commands, "POST"), sent);
}

// A server that answers with the user's password in its words: the message
// on standard error and the reason file show it masked.
TEST(QwkpostOverNntp, NeverShowsThePasswordTheServerQuotes) {
  FakeNntpServer server;
  PostServerLog log;
  PostServerPlan plan;
  plan.User = "reader";
  plan.Password = PostSitePassword;
  plan.PostAnswer = "441 reader with password " + PostSitePassword + " may not post to misc.test";
  StartPostServer(server, plan, log);
  PostSite site(server.Port, "reader");
  WriteFileBytes(site.News + "/a.art", PostSiteArticle("a", "Message-ID: <a1@zt.home.arpa>\n"));
  ShellResult r = site.Post();
  FakeServerJoin(server);
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  ASSERT_EQ(Count(log.Commands, "AUTHINFO PASS "), 1);  // the password did go out, to the server alone
  std::string reason = ReadFileBytes(site.Rejected("a.art.reason"));
  for (const std::string& shown : {r.Out, r.Err, reason})
    EXPECT_EQ(shown.find(PostSitePassword), std::string::npos) << shown;
  EXPECT_EQ(reason, "441 reader with password *** may not post to misc.test\n");
  EXPECT_NE(r.Err.find("the server refused '" + site.News + "/a.art': 441 reader with password *** may not"),
            std::string::npos)
      << r.Err;
  struct stat st {};
  ASSERT_EQ(::stat(site.Rejected("a.art.reason").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
