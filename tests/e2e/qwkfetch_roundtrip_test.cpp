// From the news server to the reader: qwkfetch fills the spool from a
// private INN, `zt /in /index` makes the packet, MultiMail opens it. Every
// article fetched is one message with its whole body, also the articles set
// on the three traps of the spool form: separators dated 2027 (no "9"),
// body lines beginning "From ", and a "Lines:" count smaller than zt's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/fetch_fixture.h"
#include "support/inn_server.h"
#include "support/multimail_packet_check.h"
#include "support/multimail_session.h"
#include "support/qwk_packet_reader.h"

namespace fs = std::filesystem;

namespace {
std::string Trap(const std::string& n, const std::string& extra_header, const std::string& body) {
  return "Path: trap.zt.home.arpa!not-for-mail\nFrom: Trap Setter <trap@zt.home.arpa>\nNewsgroups: sci.space\nSubject: trap " + n +
         "\nDate: Fri, 01 Jan 2027 09:00:00 +0000\nMessage-ID: <trap-" + n + "@zt.home.arpa>\n" + extra_header +
         "\n" + body;
}

// The body lines of a message after the header copies and their empty line.
std::vector<std::string> BodyLines(const UnpackedMessage& m) {
  auto empty = std::find(m.Lines.begin(), m.Lines.end(), "");
  return empty == m.Lines.end() ? std::vector<std::string>() : std::vector<std::string>(empty + 1, m.Lines.end());
}
}  // namespace

TEST(QwkfetchRoundTrip, FetchedArticlesBecomeOneWholeMessageEachThatMultiMailOpens) {
  const Budget budget;
  if (std::string missing = InnMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (std::string missing = MultiMailMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (RunShell("command -v faketime").ExitCode != 0) GTEST_SKIP() << "faketime is not installed";
  std::vector<std::string> articles = CorpusArticles("sci.space,rec.autos", "rt", 0, 40);
  if (articles.empty()) GTEST_SKIP() << CorpusMissing();
  InnServer server;
  InnOptions options;
  options.Groups = {"sci.space", "comp.graphics", "rec.autos"};
  ASSERT_EQ(StartInn(server, options), "");
  const std::string long_line(300, 'w');
  std::vector<std::string> traps = {
      Trap("lines", "Lines: 1\n", "one\ntwo\nthree\n"),
      Trap("from", "", "From a@b.c Fri Jan  1 10:00:00 2027\n>From quoted\nFrom 9.\nafter\n"),
      Trap("long", "Lines: 2\n", long_line + "\nlast\n"),
  };
  articles.insert(articles.end(), traps.begin(), traps.end());
  std::vector<std::string> graphics = CorpusArticles("comp.graphics", "rg", 100, 20);
  articles.insert(articles.end(), graphics.begin(), graphics.end());
  InnLoad load = LoadArticles(server, articles);
  ASSERT_EQ(load.Error, "");
  ASSERT_EQ(load.Taken(), static_cast<int>(articles.size()));

  FetchSite site;
  WriteFetchSite(site, {"sci.space", "comp.graphics", "rec.autos"}, PlainSettings(server.Port));
  // Stored at 10:00 UTC, the separators hold no "9".
  // (An ASan build's qwkfetch takes faketime's preload after its runtime.)
  ShellResult r = RunQwkfetch(
      site, "TZ=UTC ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 faketime -f '@2027-01-01 10:00:00'");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  // The 40 cross-posts once, under sci.space.
  EXPECT_EQ(r.Out, "Fetched 63 articles from 3 groups: sci.space 43, comp.graphics 20, rec.autos 0\n");
  SpoolContents spool = ReadFetchSpool(site.Spool);
  ASSERT_EQ(spool.Fault, "");
  int without_nine = 0;
  for (const auto& e : fs::directory_iterator(site.Spool)) {
    std::string text = ReadFileBytes(e.path().string());
    for (std::size_t at = 0; (at = text.find("From qwkfetch ", at)) != std::string::npos; ++at)
      without_nine += text.substr(at, text.find('\n', at) - at).find('9') == std::string::npos;
  }
  EXPECT_GT(without_nine, 60);

  r = RunShell("cd " + ShellQuote(site.Dir.Path) + " && timeout 60 " + ShellQuote(ZT_BINARY) + " " +
               ShellQuote(site.Config) + " /in /index");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string packet = site.Dir / "qwk/HOMEBBS.QWK", unpacked = site.Dir / "unpacked";
  ASSERT_EQ(RunShell("unzip -q " + ShellQuote(packet) + " -d " + ShellQuote(unpacked)).ExitCode, 0);
  std::vector<UnpackedMessage> messages = ReadPacketMessages(unpacked + "/MESSAGES.DAT");
  ASSERT_EQ(messages.size(), 63u);
  std::map<std::string, std::vector<std::string>> bodies;
  for (const UnpackedMessage& m : messages) bodies[m.Subject] = BodyLines(m);
  using Lines = std::vector<std::string>;
  EXPECT_EQ(bodies["trap lines"], (Lines{"one", "two", "three", ""}));
  EXPECT_EQ(bodies["trap from"], (Lines{">From a@b.c Fri Jan  1 10:00:00 2027", ">>From quoted", ">From 9.", "after", ""}));
  EXPECT_EQ(bodies["trap long"], (Lines{long_line.substr(0, 255), long_line.substr(255), "last", ""}));
  // Each corpus article's body lines are all there: as many as the article
  // has, a line over 255 characters counting once more for each 255.
  std::size_t i = 0;
  for (const SpooledArticle& a : spool.Articles) {
    std::string body = BodyOf(a.Text);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < body.size();) {
      std::size_t end = std::min(body.find('\n', at), body.size());
      lines += 1 + (end - at == 0 ? 0 : (end - at - 1) / 255) + ((end - at) % 255 == 0 && end > at);
      at = end + 1;
    }
    ASSERT_LT(i, messages.size());
    EXPECT_EQ(BodyLines(messages[i]).size(), lines + 1) << a.Text.substr(0, 300);
    ++i;
  }
  ExpectMultiMailShowsPacket(packet, unpacked, budget);
}
