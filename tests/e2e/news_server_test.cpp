#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/leafnode_server.h"
#include "support/scratch.h"
#include "support/shell_run.h"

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
      {"reused-domain.art",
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
