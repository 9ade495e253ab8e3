#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/corpus_packet.h"
#include "support/leafnode_server.h"
#include "support/rep_builder.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/strict_message.h"

namespace fs = std::filesystem;

namespace {

const std::string QwkPost = ZT_SOURCE_DIR "/tools/qwkpost";
const std::string StrictMail = ZT_SOURCE_DIR "/tests/support/strict_mail.py";

ShellResult CheckStrictly(const std::string& path) {
  return RunShell("python3 " + ShellQuote(StrictMail) + " " + ShellQuote(path));
}

// An article as a reply becomes one, its Message-ID in leafnode's domain.
std::string Article(const std::string& id, const std::string& extra_header = "") {
  return "From: John Doe <john@" + std::string(LeafnodeDomain) +
         ">\n"
         "Newsgroups: sci.space\n"
         "Subject: Re: Space FAQ 12/15 - Controversial Questions\n"
         "Date: Tue, 22 Dec 2026 08:25:00 +0000\n"
         "Message-ID: <" + id + "@" + LeafnodeDomain +
         ">\n"
         "References: <diffs_733693816@cs.unc.edu> <controversy_733694426@cs.unc.edu>\n" +
         extra_header +
         "\n"
         "A reply.\n"
         ".a line with a leading dot\n"
         "..and one with two\n";
}

// A header field of an article as the server keeps it (CR LF line ends).
std::string FieldOf(const std::string& article, const std::string& name) {
  std::size_t at = 0;
  for (std::size_t end; (end = article.find("\r\n", at)) != std::string::npos && end > at; at = end + 2)
    if (article.compare(at, name.size() + 2, name + ": ") == 0)
      return article.substr(at + name.size() + 2, end - at - name.size() - 2);
  return "";
}

}  // namespace

// qwkpost hands each article to a real news server; leafnode accepts the
// sound one into its queue exactly as written (it adds only its Path line)
// and refuses the faulty ones, which qwkpost then keeps and names.
TEST(NewsServer, LeafnodeAcceptsArticlesPostedByQwkpostAndRefusesFaultyOnes) {
  if (std::string missing = LeafnodeMissing(); !missing.empty()) GTEST_SKIP() << missing;
  LeafnodeServer server;
  ASSERT_EQ(StartLeafnode(server), "");
  ScratchDir news;
  const std::string good = Article("good1");
  WriteFileBytes(news / "good.art", good);
  struct Refused {
    const char* Name;
    std::string Text;
    const char* Reason;  // leafnode's own words
  } refused[] = {
      {"no-from.art", "Newsgroups: sci.space\nSubject: x\nMessage-ID: <nf@zt.home.arpa>\n\nbody\n",
       "Missing From: header"},
      {"8bit-header.art", Article("h8", "Organization: Caf\xc3\xa9\n"), "Illegal use of 8-bit data in header"},
      {"shared-domain.art",
       "From: a@zt.home.arpa\nNewsgroups: sci.space\nSubject: x\nMessage-ID: <x@example.org>\n\nbody\n",
       "invalid domain name part"},
  };
  for (const Refused& r : refused) WriteFileBytes(news / r.Name, r.Text);

  ShellResult post = RunShell("QWKPOST_INEWS=" + ShellQuote(server.Poster) + " timeout 60 " + ShellQuote(QwkPost) +
                              " " + ShellQuote(news.Path));
  EXPECT_EQ(post.ExitCode, 1) << post.Err;
  EXPECT_FALSE(PathExists(news / "good.art")) << post.Err;
  for (const Refused& r : refused) {
    EXPECT_TRUE(PathExists(news / r.Name)) << r.Name;
    EXPECT_NE(post.Err.find(r.Reason), std::string::npos) << r.Name << ": " << post.Err;
    EXPECT_NE(post.Err.find("/" + std::string(r.Name) + "'; it is kept"), std::string::npos) << post.Err;
  }
  std::vector<std::string> queued = QueuedArticles(server);
  ASSERT_EQ(queued.size(), 1u) << ReadFileBytes(server.Log);
  EXPECT_EQ(FieldOf(queued[0], "Message-ID"), "<good1@zt.home.arpa>");
  // Leafnode's copy (kept with the CR LF of NNTP): our header with its Path
  // line at the end, our body, the doubled dots undone.
  std::string copy;
  for (std::size_t i = 0; i < queued[0].size(); ++i)
    if (!(queued[0][i] == '\r' && i + 1 < queued[0].size() && queued[0][i + 1] == '\n')) copy += queued[0][i];
  std::size_t split = good.find("\n\n");
  EXPECT_EQ(copy, good.substr(0, split + 1) + "Path: leafnode." + LeafnodeDomain + "!not-for-mail\n" +
                           good.substr(split + 1));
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
// out: `zt HOMEBBS /out` converts them, qwkpost posts the articles with INN's
// inews to a real news server on 127.0.0.1, which accepts each with the
// Newsgroups it should have, and
// hands the mail to a mailer stand-in that checks it strictly. The same reply
// packet converted twice gives the same files.
TEST(NewsServer, ArticlesOfOutAreAcceptedByLeafnode) {
  if (CorpusDirectory().empty()) GTEST_SKIP() << "the article corpus is not under " << ZT_SHARED_DIR;
  if (std::string missing = LeafnodeMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = StrictCheckerMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = InewsMissing(); !missing.empty()) GTEST_SKIP() << missing;
  LeafnodeServer server;
  ASSERT_EQ(StartLeafnode(server), "");
  ASSERT_EQ(ListenForInews(server), "");
  CorpusPacket p;
  ASSERT_EQ(MakeCorpusPacket(p, "HOMEBBS"), "");
  WriteReplySettings(p, "john@" + std::string(LeafnodeDomain), "");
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
  ShellResult post = RunShell("PATH=" + ShellQuote(fs::path(server.Inews).parent_path().string()) +
                              ":\"$PATH\" HOME=" + ShellQuote(sent.Path) +
                              " QWKPOST_SENDMAIL=" + ShellQuote(StrictSendmail(sent, sent / "mail")) +
                              " timeout 90 " + ShellQuote(QwkPost) + " -s " +
                              ShellQuote(p.Tree / "zt/HOMEBBS.OUT"));
  EXPECT_EQ(post.ExitCode, 0) << post.Err;
  EXPECT_FALSE(PathExists(sent / "dead.article"));
  EXPECT_TRUE(FilesEndingWith(p.News, ".art").empty()) << post.Err;
  EXPECT_TRUE(FilesEndingWith(p.Mail, ".mail").empty()) << post.Err;

  std::vector<std::string> queued = QueuedArticles(server);
  ASSERT_EQ(queued.size(), 3u);
  std::vector<std::string> groups;
  for (const std::string& article : queued) {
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
  WriteReplySettings(p, "john@" + std::string(LeafnodeDomain), "");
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
