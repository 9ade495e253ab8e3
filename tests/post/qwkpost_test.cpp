#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

const std::string QwkPost = QWKPOST_BINARY;

// A stand-in poster: appends its arguments and the text it read to its log,
// then fails with exit code 3 when the text holds "FAIL", and says what
// inews says when it cannot reach the server (and exits 0) when it holds
// "SPOOL".
const char* const StubPoster =
    "#!/bin/sh\n"
    "text=$(cat; echo .)\n"
    "log=\"$(dirname \"$0\")/$(basename \"$0\").log\"\n"
    "printf '[%s]\\n%s\\n' \"$*\" \"${text%.}\" >>\"$log\"\n"
    "case $text in *FAIL*) exit 3 ;; esac\n"
    "case $text in *SPOOL*) echo 'inews: warning: cannot connect to server' >&2;"
    " echo 'inews: article will be spooled' >&2 ;; esac\n"
    "exit 0\n";

struct PostTree {
  ScratchDir Root;
  std::string News = Root / "news dir";
  std::string Mail = Root / "mail dir";
  std::string Bin = Root / "bin";
  PostTree() {
    MakeDirectory(News);
    MakeDirectory(Mail);
    for (const char* name : {"inews", "sendmail", "other-inews", "other-sendmail"})
      WriteExecutable(Bin + "/" + name, StubPoster);
  }
  std::string Log(const std::string& poster) const { return ReadFileBytes(Bin + "/" + poster + ".log"); }
  // The stubs named inews and sendmail come first on the PATH.
  ShellResult Run(const std::string& arguments, const std::string& environment = "") const {
    return RunShell("PATH=" + ShellQuote(Bin) + ":\"$PATH\" " + environment + " timeout 20 " + ShellQuote(QwkPost) +
                    " " + arguments);
  }
  std::string Dirs() const { return ShellQuote(News) + " " + ShellQuote(Mail); }
};

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The names in the directory, but for the lock file that qwkpost leaves.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != ".qwkpost.lock") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Every article and mail reaches its poster whole on standard input, with the
// poster's usual arguments, and is removed once posted; names that a careless
// script would split, glob or take for options are posted like any other,
// and nothing else in the directories is touched.
TEST(QwkPost, PostsEveryArticleAndMailAndRemovesThem) {
  PostTree t;
  std::map<std::string, std::string> articles = {
      {"plain.art", "Newsgroups: sci.space\nSubject: one\n\nbody one\n"},
      {"two words.art", "Newsgroups: sci.space\nSubject: two\n\nbody two\n"},
      {"-h.art", "Newsgroups: rec.autos\nSubject: dash\n\nbody dash\n"},
      {"it's $HOME *.art", "Newsgroups: comp.graphics\nSubject: odd\n\nbody odd\n\n\n"},
      {"new\nline.art", "Newsgroups: comp.graphics\nSubject: nl\n\nbody nl\n"},
  };
  std::map<std::string, std::string> mails = {
      {"a.mail", "To: someone@example.org\nSubject: mail a\n\nmail body a\n"},
      {"b c.mail", "To: other@example.org\nSubject: mail b\n\nmail body b\n"},
  };
  for (const auto& [name, text] : articles) WriteFileBytes(t.News + "/" + name, text);
  for (const auto& [name, text] : mails) WriteFileBytes(t.Mail + "/" + name, text);
  // Not for posting: other extensions, ZT's hidden files being written, a
  // directory that looks like an article, an article in the mail directory.
  const std::vector<std::string> news_left = {".partial.art", "notes.txt", "sub.art"};
  const std::vector<std::string> mail_left = {".partial.mail", "stray.art", "x.mail.tmp"};
  for (const std::string& name : news_left)
    if (name != "sub.art") WriteFileBytes(t.News + "/" + name, "FAIL " + name);
  MakeDirectory(t.News + "/sub.art");
  for (const std::string& name : mail_left) WriteFileBytes(t.Mail + "/" + name, "FAIL " + name);

  ShellResult r = t.Run(t.Dirs());
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  std::string news_log = t.Log("inews"), mail_log = t.Log("sendmail");
  for (const auto& [name, text] : articles) EXPECT_EQ(Occurrences(news_log, "[-h]\n" + text + "\n"), 1) << name;
  for (const auto& [name, text] : mails) EXPECT_EQ(Occurrences(mail_log, "[-t -oi]\n" + text + "\n"), 1) << name;
  EXPECT_EQ(Occurrences(news_log, "[-h]"), static_cast<int>(articles.size())) << news_log;
  EXPECT_EQ(Occurrences(mail_log, "[-t -oi]"), static_cast<int>(mails.size())) << mail_log;
  EXPECT_EQ(Names(t.News), news_left);
  EXPECT_EQ(Names(t.Mail), mail_left);

  // A second run finds nothing new to post.
  r = t.Run(t.Dirs());
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(t.Log("inews"), news_log);
  EXPECT_EQ(t.Log("sendmail"), mail_log);
}

// A *.art or *.mail that is a symbolic link is never followed: the file it
// points to (any file of the user's) is not sent; the link is named on a
// line of its own and passed over, as a directory of such a name is.
TEST(QwkPost, PassesOverLinksAndOtherEntriesWithoutFollowingThem) {
  PostTree t;
  WriteFileBytes(t.Root / "secret", "Newsgroups: sci.space\nSubject: secret\n\nprivate\n");
  fs::create_symlink(t.Root / "secret", t.News + "/link.art");
  fs::create_symlink(t.Root / "secret", t.Mail + "/link.mail");
  fs::create_symlink(t.Root / "nowhere", t.News + "/dangling.art");
  MakeDirectory(t.News + "/dir.art");
  WriteFileBytes(t.News + "/real.art", "Newsgroups: sci.space\nSubject: real\n\nbody\n");
  ShellResult r = t.Run(t.Dirs());
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(t.Log("inews"), "[-h]\nNewsgroups: sci.space\nSubject: real\n\nbody\n\n");
  EXPECT_EQ(t.Log("sendmail"), "");
  for (const std::string& name : {t.News + "/link.art", t.Mail + "/link.mail", t.News + "/dangling.art"}) {
    EXPECT_TRUE(fs::is_symlink(name)) << name;
    EXPECT_NE(r.Out.find("passed over '" + name + "': a symbolic link"), std::string::npos) << r.Out;
  }
  EXPECT_NE(r.Out.find("passed over '" + t.News + "/dir.art': a directory"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("posted '" + t.News + "/real.art'"), std::string::npos) << r.Out;
  EXPECT_EQ(ReadFileBytes(t.Root / "secret"), "Newsgroups: sci.space\nSubject: secret\n\nprivate\n");
}

// A file whose poster failed, or that no poster could take, stays where it
// is and is named on standard error; the others are still posted.
TEST(QwkPost, KeepsAndNamesEveryFileThatFailed) {
  struct Case {
    const char* What;
    std::string Environment;
    std::vector<std::string> Articles, Mails;  // a name with "FAIL" makes its stub fail
    std::vector<std::string> NewsKept, MailKept;
    std::vector<std::string> Reasons;
  } cases[] = {
      {"one article refused", "", {"ok 1.art", "FAIL 2.art", "ok 3.art"}, {"m.mail"}, {"FAIL 2.art"}, {},
       {"inews failed (exit code 3) for '", "/FAIL 2.art'; it is kept"}},
      {"one mail refused", "", {"a.art"}, {"FAIL.mail", "ok.mail"}, {}, {"FAIL.mail"},
       {"sendmail failed (exit code 3) for '", "/FAIL.mail'; it is kept"}},
      {"no news poster", "QWKPOST_INEWS=/nonexistent/inews", {"a.art", "b.art"}, {"m.mail"},
       {"a.art", "b.art"}, {}, {"cannot run '/nonexistent/inews' to post the articles"}},
      {"no mailer", "QWKPOST_SENDMAIL=no-such-mailer-here", {"a.art"}, {"m.mail"}, {}, {"m.mail"},
       {"cannot run 'no-such-mailer-here' to post the mail"}},
      {"every poster fails", "", {"FAIL a.art"}, {"FAIL b.mail"}, {"FAIL a.art"}, {"FAIL b.mail"},
       {"/FAIL a.art'", "/FAIL b.mail'"}},
      {"news server unreachable", "", {"SPOOL.art", "ok.art"}, {}, {"SPOOL.art"}, {},
       {"inews: article will be spooled", "inews did not reach the server for '", "/SPOOL.art' (it says"}},
  };
  for (const Case& c : cases) {
    PostTree t;
    for (const std::string& name : c.Articles) WriteFileBytes(t.News + "/" + name, "article " + name + "\n");
    for (const std::string& name : c.Mails) WriteFileBytes(t.Mail + "/" + name, "mail " + name + "\n");
    ShellResult r = t.Run(t.Dirs(), c.Environment);
    EXPECT_EQ(r.ExitCode, 1) << c.What << ": " << r.Err;
    for (const std::string& reason : c.Reasons)
      EXPECT_NE(r.Err.find(reason), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_EQ(Names(t.News), c.NewsKept) << c.What;
    EXPECT_EQ(Names(t.Mail), c.MailKept) << c.What;
    for (const std::string& name : c.NewsKept)
      EXPECT_EQ(ReadFileBytes(t.News + "/" + name), "article " + name + "\n") << c.What;
    // Each file that a poster took was posted once.
    if (c.Environment.find("INEWS") == std::string::npos) {
      for (const std::string& name : c.Articles)
        EXPECT_EQ(Occurrences(t.Log("inews"), "article " + name + "\n"), 1) << c.What << " " << name;
    }
  }
}

TEST(QwkPost, EmptyOrMissingDirectories) {
  PostTree t;
  // Nothing to post: no poster runs, even one that cannot be found.
  ShellResult r = t.Run(t.Dirs(), "QWKPOST_INEWS=/nonexistent QWKPOST_SENDMAIL=/nonexistent");
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  // News only: an empty MAILDIR, or none, leaves mail alone.
  WriteFileBytes(t.News + "/a.art", "a\n");
  WriteFileBytes(t.Mail + "/m.mail", "m\n");
  r = t.Run(ShellQuote(t.News) + " ''");
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  WriteFileBytes(t.News + "/b.art", "b\n");
  r = t.Run(ShellQuote(t.News));
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(Names(t.News).empty());
  EXPECT_TRUE(PathExists(t.Mail + "/m.mail"));
  EXPECT_EQ(t.Log("sendmail"), "");

  struct Case {
    const char* What;
    std::string Arguments;
    const char* Reason;
  } wrong[] = {
      {"no arguments", "", "wrong number of arguments"},
      {"three arguments", t.Dirs() + " x", "wrong number of arguments"},
      {"missing news directory", ShellQuote(t.Root / "gone") + " " + ShellQuote(t.Mail), "no such directory: '"},
      {"missing mail directory", ShellQuote(t.News) + " " + ShellQuote(t.Root / "gone"), "no such directory: '"},
      {"-s alone", "-s", "-s needs the settings file"},
      {"missing settings", "-s " + ShellQuote(t.Root / "HOMEBBS.OUT"), "cannot read the settings file"},
  };
  for (const Case& c : wrong) {
    r = t.Run(c.Arguments);
    EXPECT_EQ(r.ExitCode, 2) << c.What;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << c.What << ": " << r.Err;
    EXPECT_NE(r.Err.find("usage: qwkpost NEWSDIR [MAILDIR]"), std::string::npos) << c.What;
  }
  EXPECT_TRUE(PathExists(t.Mail + "/m.mail"));
}

// With -s the directories are lines 2 and 3 of ZT's settings file, whatever
// its line ends; an empty line 3 means no mail is posted.
TEST(QwkPost, TakesTheDirectoriesFromTheSettingsFile) {
  struct Case {
    const char* What;
    const char* LineEnd;
    bool WithMail;
    const char* Blanks;  // around each line, as ZT takes them
  } cases[] = {
      {"LF", "\n", true, ""},
      {"CR LF", "\r\n", true, ""},
      {"CR", "\r", true, ""},
      {"no mail directory", "\r\n", false, ""},
      {"blanks around the lines", "\n", true, " \t "},
  };
  for (const Case& c : cases) {
    PostTree t;
    WriteFileBytes(t.News + "/a.art", "article\n");
    WriteFileBytes(t.Mail + "/m.mail", "mail\n");
    std::string settings;
    for (const std::string& line :
         {std::string("jane@example.org"), t.News + "/", c.WithMail ? t.Mail + "/" : std::string(), std::string("Org")})
      settings += c.Blanks + line + c.Blanks + c.LineEnd;
    WriteFileBytes(t.Root / "HOMEBBS.OUT", settings);
    ShellResult r = t.Run("-s " + ShellQuote(t.Root / "HOMEBBS.OUT"));
    EXPECT_EQ(r.ExitCode, 0) << c.What << ": " << r.Err;
    EXPECT_EQ(t.Log("inews"), "[-h]\narticle\n\n") << c.What;
    EXPECT_EQ(t.Log("sendmail"), c.WithMail ? "[-t -oi]\nmail\n\n" : "") << c.What;
    EXPECT_FALSE(PathExists(t.News + "/a.art")) << c.What;
    EXPECT_EQ(PathExists(t.Mail + "/m.mail"), !c.WithMail) << c.What;
  }
  PostTree t;
  WriteFileBytes(t.Root / "EMPTY.OUT", "jane@example.org\n");
  ShellResult r = t.Run("-s " + ShellQuote(t.Root / "EMPTY.OUT"));
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("names no news directory on line 2"), std::string::npos) << r.Err;
}

// QWKPOST_INEWS and QWKPOST_SENDMAIL replace the programs and get the same
// arguments; the programs on the PATH are not run.
TEST(QwkPost, RunsTheProgramsNamedInTheEnvironment) {
  PostTree t;
  WriteFileBytes(t.News + "/a.art", "article\n");
  WriteFileBytes(t.Mail + "/m.mail", "mail\n");
  ShellResult r = t.Run(t.Dirs(), "QWKPOST_INEWS=" + ShellQuote(t.Bin + "/other-inews") +
                                      " QWKPOST_SENDMAIL=" + ShellQuote(t.Bin + "/other-sendmail"));
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(t.Log("other-inews"), "[-h]\narticle\n\n");
  EXPECT_EQ(t.Log("other-sendmail"), "[-t -oi]\nmail\n\n");
  EXPECT_EQ(t.Log("inews"), "");
  EXPECT_EQ(t.Log("sendmail"), "");
}

// While one qwkpost posts, a second one started on the same directories
// posts nothing and says why; the lock is gone with the first.
TEST(QwkPost, OneRunAtATime) {
  if (RunShell("command -v flock").ExitCode != 0) GTEST_SKIP() << "flock (util-linux) is not installed";
  PostTree t;
  WriteFileBytes(t.News + "/a.art", "article\n");
  WriteFileBytes(t.Mail + "/m.mail", "mail\n");
  std::string lock = t.News + "/.qwkpost.lock";
  ShellResult r = t.Run(t.Dirs());
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(PathExists(lock));
  WriteFileBytes(t.News + "/b.art", "article b\n");
  // The lock held as a running qwkpost holds it.
  r = RunShell("PATH=" + ShellQuote(t.Bin) + ":\"$PATH\" timeout 20 flock " + ShellQuote(lock) + " " +
               ShellQuote(QwkPost) + " " + t.Dirs());
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("another qwkpost is posting from '" + t.News + "'"), std::string::npos) << r.Err;
  EXPECT_TRUE(PathExists(t.News + "/b.art"));
  EXPECT_EQ(t.Log("inews"), "[-h]\narticle\n\n");
  r = t.Run(t.Dirs());
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_FALSE(PathExists(t.News + "/b.art"));

  // A mailer that goes on in the background after it took the mail does
  // not keep the lock: the next run posts.
  WriteExecutable(t.Bin + "/lingering-sendmail", "#!/bin/sh\ncat >/dev/null\n(sleep 5) &\nexit 0\n");
  WriteFileBytes(t.Mail + "/n.mail", "mail\n");
  r = t.Run(t.Dirs(), "QWKPOST_SENDMAIL=" + ShellQuote(t.Bin + "/lingering-sendmail"));
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  WriteFileBytes(t.News + "/c.art", "article c\n");
  r = t.Run(t.Dirs());
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_FALSE(PathExists(t.News + "/c.art"));
}

// qwkpost CONFIG reads CONFIG.OUT for its directories and CONFIG.NNTP for
// the server, the latter only when an article waits: a settings fault then
// ends the run with exit code 2, naming the file and line, and the article
// stays. A configuration that is not found is a wrong call.
TEST(QwkPost, ConfigFormReadsTheServerSettingsOnlyForArticles) {
  PostTree t;
  std::string config = t.Root / "zt/HOMEBBS.CFG";
  WriteFileBytes(config, "Home BBS\nSpringfield\n555-0100\nHOMEBBS\nJohn Doe\n\n\n\n\n\n\n\n");
  WriteFileBytes(t.Root / "zt/HOMEBBS.OUT", "john@zt.home.arpa\n" + t.News + "/\n" + t.Mail + "/\n\n");
  WriteFileBytes(t.Root / "zt/HOMEBBS.NNTP", "server = 127.0.0.1\nspeed = fast\n");
  WriteFileBytes(t.Mail + "/m.mail", "mail\n");
  ShellResult r = t.Run(ShellQuote(config));
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(t.Log("sendmail"), "[-t -oi]\nmail\n\n");

  WriteFileBytes(t.News + "/a.art", "Newsgroups: sci.space\nSubject: a\n\nbody\n");
  r = t.Run(ShellQuote(config));
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("qwkpost: " + t.Root / "zt/HOMEBBS.NNTP:2: "), std::string::npos) << r.Err;
  EXPECT_TRUE(PathExists(t.News + "/a.art"));
  EXPECT_EQ(t.Log("inews"), "");

  r = t.Run(ShellQuote(t.Root / "zt/NOSUCH"));
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("cannot find the configuration: " + t.Root / "zt/NOSUCH.CFG"), std::string::npos) << r.Err;
}
