#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/corpus_packet.h"
#include "support/inn_server.h"
#include "support/background_process.h"
#include "support/inn_reader.h"
#include "support/rep_builder.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/strict_message.h"

namespace fs = std::filesystem;

namespace {

const std::string QwkPost = QWKPOST_BINARY;
const std::string StrictMail = ZT_SOURCE_DIR "/tests/support/strict_mail.py";

ShellResult CheckStrictly(const std::string& path) {
  return RunShell("python3 " + ShellQuote(StrictMail) + " " + ShellQuote(path));
}

// An article as a reply becomes one, its Message-ID in the server's domain.
std::string Article(const std::string& id, const std::string& extra_header = "") {
  return "From: John Doe <john@" + std::string(InnDomain) +
         ">\n"
         "Newsgroups: sci.space\n"
         "Subject: Re: Space FAQ 12/15 - Controversial Questions\n"
         "Date: Tue, 22 Dec 2026 08:25:00 +0000\n"
         "Message-ID: <" + id + "@" + InnDomain +
         ">\n"
         "References: <diffs_733693816@cs.unc.edu> <controversy_733694426@cs.unc.edu>\n" +
         extra_header +
         "\n"
         "A reply.\n"
         ".a line with a leading dot\n"
         "..and one with two\n";
}

}  // namespace

// qwkpost CONFIG posts each article with POST to the server of CONFIG.NNTP:
// INN takes the sound one exactly as written (dots and all); an article it
// holds already is confirmed with STAT and counts as posted; the ones it
// refuses are set aside in rejected/ with its answer, and the run ends with
// exit code 1. Posting the same file again is counted as posted, and the
// server still holds one copy.
TEST(NewsServer, QwkpostPostsOverNntpConfirmsDuplicatesAndSetsRefusedArticlesAside) {
  if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
  InnServer server;
  ASSERT_EQ(StartInn(server, {{"sci.space", "rec.autos"}}), "");
  PostingTree t(server);
  const std::string good = Article("good1");
  // On the server already, as a peer brought it in (with its Path).
  InnLoad load = LoadArticles(server, {"Path: peer.zt.home.arpa!not-for-mail\n" + Article("known1")});
  ASSERT_EQ(load.Taken(), 1) << load.Error << (load.Codes.empty() ? -1 : load.Codes[0]);
  WriteFileBytes(t.News + "/good.art", good);
  WriteFileBytes(t.News + "/known.art", Article("known1"));
  struct Refused {
    const char* Name;
    std::string Text;
  } refused[] = {
      {"no-from.art", "Newsgroups: sci.space\nSubject: x\nMessage-ID: <nf@zt.home.arpa>\n\nbody\n"},
      {"no-group.art", "From: a@zt.home.arpa\nNewsgroups: no.such.group\nSubject: x\nMessage-ID: <ng@zt.home.arpa>\n\nbody\n"},
  };
  for (const Refused& r : refused) WriteFileBytes(t.News + "/" + r.Name, r.Text);
  WriteFileBytes(t.Mail + "/m.mail", "To: a@zt.home.arpa\nSubject: m\n\nmail\n");

  ShellResult post = t.Post();
  EXPECT_EQ(post.ExitCode, 1) << post.Out << post.Err;
  EXPECT_FALSE(PathExists(t.News + "/good.art")) << post.Err;
  EXPECT_FALSE(PathExists(t.News + "/known.art")) << post.Err;
  EXPECT_NE(post.Out.find("posted '" + t.News + "/good.art' <good1@zt.home.arpa>\n"), std::string::npos) << post.Out;
  EXPECT_NE(post.Out.find("posted '" + t.News + "/known.art' <known1@zt.home.arpa> (the server had it already)\n"),
            std::string::npos) << post.Out;
  EXPECT_NE(post.Out.find("sent '" + t.Mail + "/m.mail'"), std::string::npos) << post.Out;
  for (const Refused& r : refused) {
    std::string name = r.Name;
    EXPECT_FALSE(PathExists(t.News + "/" + name)) << name;
    EXPECT_EQ(ReadFileBytes(t.News + "/rejected/" + name), r.Text) << name;
    std::string reason = ReadFileBytes(t.News + "/rejected/" + name + ".reason");
    EXPECT_EQ(reason.rfind("441 ", 0), 0u) << name << ": " << reason;
    EXPECT_NE(post.Err.find("qwkpost: the server refused '" + t.News + "/" + name + "': 441 "), std::string::npos)
        << post.Err;
  }
  // INN's copy: our header with its Path and Xref added, our body, the
  // doubled dots undone.
  std::string copy = ArticleOnServer(server, "<good1@zt.home.arpa>");
  std::size_t split = good.find("\n\n");
  EXPECT_NE(copy.find(good.substr(split)), std::string::npos) << copy;
  EXPECT_NE(copy.find(good.substr(0, good.find("References:"))), std::string::npos) << copy;
  std::vector<std::string> before = MessageIdsOnServer(server, "sci.space");

  // The same file again: known by the poster's record, counted as posted, not doubled.
  WriteFileBytes(t.News + "/good.art", good);
  post = t.Post();
  EXPECT_EQ(post.ExitCode, 0) << post.Out << post.Err;
  EXPECT_NE(post.Out.find("<good1@zt.home.arpa> (posted already: not sent again)"), std::string::npos) << post.Out;
  EXPECT_FALSE(PathExists(t.News + "/good.art"));
  EXPECT_EQ(MessageIdsOnServer(server, "sci.space"), before);
  EXPECT_EQ(std::count(before.begin(), before.end(), "<good1@zt.home.arpa>"), 1);
}

// A server that cannot be reached keeps every article where it is, says
// why, and ends with exit code 1; with nothing to post the settings of the
// server are not even needed.
TEST(NewsServer, QwkpostKeepsArticlesWhenTheServerCannotBeReached) {
  if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
  InnServer server;
  ASSERT_EQ(StartInn(server, {{"sci.space"}}), "");
  PostingTree t(server);
  ShellResult post = t.Post();
  EXPECT_EQ(post.ExitCode, 0) << post.Err;
  StopBackground(server.Pid);
  server.Pid = 0;
  WriteFileBytes(t.News + "/a.art", Article("a1"));
  WriteFileBytes(t.News + "/b.art", Article("b1"));
  post = t.Post();
  EXPECT_EQ(post.ExitCode, 1);
  EXPECT_NE(post.Err.find("qwkpost: cannot post to 127.0.0.1: "), std::string::npos) << post.Err;
  EXPECT_NE(post.Err.find("/a.art' and 1 more kept"), std::string::npos) << post.Err;
  EXPECT_TRUE(PathExists(t.News + "/a.art"));
  EXPECT_TRUE(PathExists(t.News + "/b.art"));
}

// The checker of mail files finds each kind of fault it is there for, so
// that its passing says something.
TEST(StrictMailCheck, RefusesTheFaultsItLooksFor) {
  if (RunShell("command -v python3").ExitCode != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string head =
      "From: John Doe <john@zt.home.arpa>\nTo: leech@cs.unc.edu (Jon Leech)\nSubject: Re: x\n"
      "Date: Tue, 22 Dec 2026 08:25:00 +0000\nMessage-ID: <a1@zt.home.arpa>\n";
  const std::string mime = "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";
  struct Case {
    const char* What;
    std::string Text;
    const char* Reason;  // "" when the message is sound
  } cases[] = {
      {"sound 7-bit mail", head + "In-Reply-To: <c@cs.unc.edu>\n\nbody\n", ""},
      {"sound UTF-8 mail", head + mime + "\nCaf\xc3\xa9\n", ""},
      {"a header line without a colon", head + "broken line\n\nbody\n", "not a sound message"},
      {"CR LF line ends", "From: a@b.org\r\nTo: c@d.org\r\n\r\nbody\r\n", "a CR in the file"},
      {"Latin-1 in the header", head + "Organization: Caf\xe9\n\nbody\n", "the header is not UTF-8"},
      {"8-bit body without MIME", head + "\nCaf\xc3\xa9\n", "without MIME-Version"},
      {"body not in its charset", head + mime + "\nCaf\xe9\n", "the body is not utf-8"},
      {"an impossible date", "From: a@b.org\nTo: c@d.org\nDate: 32 Dec 2026 08:25:00 +0000\n\nx\n", "Date:"},
      {"To without an address", "From: a@b.org\nTo: Jon Leech\n\nx\n", "holds no address"},
      {"a Message-ID without @", "From: a@b.org\nTo: c@d.org\nMessage-ID: <nodomain>\n\nx\n", "Message-ID:"},
      {"References not ids", head + "References: <a@b> c@d\n\nx\n", "References:"},
      {"a line over 998 bytes", head + "\n" + std::string(999, 'x') + "\n", "is 999 bytes long"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    WriteFileBytes(dir / "m.mail", c.Text);
    ShellResult r = CheckStrictly(dir / "m.mail");
    if (std::string(c.Reason).empty()) {
      EXPECT_EQ(r.ExitCode, 0) << c.What << ": " << r.Err;
    } else {
      EXPECT_EQ(r.ExitCode, 1) << c.What;
      EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << c.What << ": " << r.Err;
    }
  }
}

namespace {

// The first message of the conference, its subject plain ASCII.
const UnpackedMessage* FirstOf(const CorpusPacket& p, int conference) {
  for (const UnpackedMessage& m : p.Messages)
    if (m.Conference == conference && !HeaderCopy(m, "Message-ID").empty()) return &m;
  return nullptr;
}

// Mail as a user's mailer would take it: a sendmail stand-in for qwkpost
// that keeps each message in dir and accepts only what the strict checker
// passes.
std::string StrictSendmail(const ScratchDir& root, const std::string& dir) {
  std::string path = root / "strict-sendmail";
  WriteExecutable(path, "#!/bin/sh\n"
                        "n=0\n"
                        "while [ -e " + ShellQuote(dir) + "/$n.mail ]; do n=$((n + 1)); done\n"
                        "cat > " + ShellQuote(dir) + "/$n.mail || exit 1\n"
                        "exec python3 " + ShellQuote(StrictMail) + " " + ShellQuote(dir) + "/$n.mail >/dev/null\n");
  return path;
}

}  // namespace

// Replies made by our reply builder against the corpus packet go all the way
// out: `zt HOMEBBS /out` converts them, qwkpost's old form posts the articles
// with INN's own inews to the private INN on 127.0.0.1, which holds each
// under its Message-ID with the Newsgroups it should have, and
// hands the mail to a mailer stand-in that checks it strictly. The same reply
// packet converted twice gives the same files.
TEST(NewsServer, ArticlesOfOutAreAcceptedByInn) {
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = StrictCheckerMissing(); !missing.empty()) GTEST_SKIP() << missing;
  InnServer server;
  ASSERT_EQ(StartInn(server, {{"sci.space", "comp.graphics", "rec.autos"}}), "");
  CorpusPacket p;
  ASSERT_EQ(MakeCorpusPacket(p, "HOMEBBS"), "");
  WriteReplySettings(p, "john@" + std::string(InnDomain), "");
  const UnpackedMessage* space = FirstOf(p, 1);
  const UnpackedMessage* graphics = FirstOf(p, 2);
  ASSERT_NE(space, nullptr);
  ASSERT_NE(graphics, nullptr);

  std::vector<ReplyMessage> replies(4);
  replies[0].Conference = 1;  // a follow-up, 7-bit
  replies[0].Reference = space->Number;
  replies[0].To = space->From;
  replies[0].Subject = space->Subject;
  replies[0].Lines = {"A follow-up in plain ASCII.", "", "Second paragraph."};
  replies[1].Conference = 2;  // a follow-up, UTF-8 text
  replies[1].Reference = graphics->Number;
  replies[1].To = graphics->From;
  replies[1].Subject = graphics->Subject;
  replies[1].Lines = {"Na\xc3\xafve r\xc3\xa9sum\xc3\xa9 in UTF-8."};
  replies[2].Conference = 3;  // a new thread of the listed rec.autos
  replies[2].Subject = "Caf\x82 racers";  // code page 437: the header leaves 7-bit
  replies[2].Lines = {"Which car should I buy?"};
  replies[3].Status = '*';  // a private reply: mail
  replies[3].Conference = 1;
  replies[3].Reference = space->Number;
  replies[3].To = space->From;
  replies[3].Subject = space->Subject;
  replies[3].Lines = {"Just between us."};
  ASSERT_EQ(WriteReplyPacket(p.Out + "/HOMEBBS.REP", "HOMEBBS", replies), "");

  ShellResult out = RunZt(p, "/out");
  ASSERT_EQ(out.ExitCode, 0) << out.Out << out.Err;
  std::vector<std::string> articles = FilesEndingWith(p.News, ".art");
  std::vector<std::string> mails = FilesEndingWith(p.Mail, ".mail");
  ASSERT_EQ(articles.size(), 3u);
  ASSERT_EQ(mails.size(), 1u);
  std::vector<std::string> first_names = articles;
  first_names.push_back(mails[0]);
  std::vector<std::string> first_texts;
  for (const std::string& name : first_names) first_texts.push_back(ReadFileBytes(name));

  // Again: the same files, no second copy of any.
  ASSERT_EQ(WriteReplyPacket(p.Out + "/HOMEBBS.REP", "HOMEBBS", replies), "");
  out = RunZt(p, "/out");
  ASSERT_EQ(out.ExitCode, 0) << out.Out << out.Err;
  std::vector<std::string> again = FilesEndingWith(p.News, ".art");
  std::vector<std::string> again_mail = FilesEndingWith(p.Mail, ".mail");
  again.insert(again.end(), again_mail.begin(), again_mail.end());
  EXPECT_EQ(again, first_names);
  for (std::size_t i = 0; i < first_names.size() && i < again.size(); ++i)
    EXPECT_EQ(ReadFileBytes(again[i]), first_texts[i]) << again[i];

  ScratchDir sent;
  MakeDirectory(sent / "mail");
  // qwkpost's own default: the inews first on the PATH, with -h. A private
  // HOME, where inews would leave a dead.article.
  std::string inews = InewsFor(server, sent / "bin");
  ShellResult post = RunShell("PATH=" + ShellQuote(fs::path(inews).parent_path().string()) +
                              ":\"$PATH\" HOME=" + ShellQuote(sent.Path) +
                              " QWKPOST_SENDMAIL=" + ShellQuote(StrictSendmail(sent, sent / "mail")) +
                              " timeout 90 " + ShellQuote(QwkPost) + " -s " +
                              ShellQuote(p.Tree / "zt/HOMEBBS.OUT"));
  EXPECT_EQ(post.ExitCode, 0) << post.Err;
  EXPECT_FALSE(PathExists(sent / "dead.article"));
  EXPECT_TRUE(FilesEndingWith(p.News, ".art").empty()) << post.Err;
  EXPECT_TRUE(FilesEndingWith(p.Mail, ".mail").empty()) << post.Err;

  std::vector<std::string> groups;
  for (std::size_t i = 0; i < articles.size(); ++i) {
    std::string article = ArticleOnServer(server, FieldOf(first_texts[i], "Message-ID"));
    ASSERT_NE(article, "") << first_texts[i];
    groups.push_back(FieldOf(article, "Newsgroups"));
    std::string subject = FieldOf(article, "Subject");
    EXPECT_TRUE(std::all_of(subject.begin(), subject.end(), [](char c) { return c >= 32 && c < 127; }))
        << subject;
  }
  std::sort(groups.begin(), groups.end());
  std::vector<std::string> wanted = {HeaderCopy(*space, "Newsgroups"), HeaderCopy(*graphics, "Newsgroups"),
                                     "rec.autos"};
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(groups, wanted);

  std::vector<std::string> delivered = FilesEndingWith(sent / "mail", ".mail");
  ASSERT_EQ(delivered.size(), 1u);
  StrictMessage mail = ReadMessageStrictly(delivered[0]);
  EXPECT_EQ(mail.Error, "");
  EXPECT_EQ(mail.Body, "Just between us.\n");
}

// Where a mailer is installed, it takes the recipient of a converted mail.
TEST(MailOfOut, MailerVerifiesTheRecipient) {
  std::string sendmail = RunShell("command -v sendmail || command -v /usr/sbin/sendmail").Out;
  while (!sendmail.empty() && sendmail.back() == '\n') sendmail.pop_back();
  if (sendmail.empty()) GTEST_SKIP() << "no mailer is installed (no sendmail on the PATH or in /usr/sbin)";
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  CorpusPacket p;
  ASSERT_EQ(MakeCorpusPacket(p, "HOMEBBS"), "");
  WriteReplySettings(p, "john@" + std::string(InnDomain), "");
  ReplyMessage mail;
  mail.Status = '*';
  mail.Conference = 0;
  mail.To = "postmaster@localhost";
  mail.Subject = "A mail";
  mail.Lines = {"Hello."};
  ASSERT_EQ(WriteReplyPacket(p.Out + "/HOMEBBS.REP", "HOMEBBS", {mail}), "");
  ShellResult out = RunZt(p, "/out");
  ASSERT_EQ(out.ExitCode, 0) << out.Out << out.Err;
  std::vector<std::string> mails = FilesEndingWith(p.Mail, ".mail");
  ASSERT_EQ(mails.size(), 1u);
  StrictMessage m = ReadMessageStrictly(mails[0]);
  ASSERT_EQ(m.Error, "");
  ASSERT_EQ(m.Header("To"), "postmaster@localhost");
  ShellResult verify = RunShell(ShellQuote(sendmail) + " -bv " + ShellQuote(m.Header("To")));
  EXPECT_EQ(verify.ExitCode, 0) << verify.Out << verify.Err;
}
