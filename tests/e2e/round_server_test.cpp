// qwksync against the private INN, with the real qwkfetch: the packet of a
// first round opens in MultiMail, replies from MultiMail and from a script
// reach the server once, refused articles are set aside, untaken packets
// keep their spool, and a round killed anywhere loses and doubles nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os/dos_error.h"
#include "os/durable_file.h"
#include "support/corpus.h"
#include "support/corpus_packet.h"
#include "support/inn_reader.h"
#include "support/inn_server.h"
#include "support/multimail_replies.h"
#include "support/multimail_session.h"
#include "support/rep_builder.h"
#include "support/round_fixture.h"
#include "support/shell_run.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> Groups = {"sci.space", "comp.graphics", "rec.autos"};

std::string Missing() {
  if (std::string m = InnMissing(); !m.empty()) return m;
  if (CorpusArticleFiles().empty()) return "the article corpus is not under " ZT_SHARED_DIR;
  if (RunShell("command -v zip && command -v unzip").ExitCode != 0) return "zip or unzip is not installed";
  return "";
}

// The corpus articles of the listed groups, in file order.
std::vector<std::string> CorpusArticlesOfGroups() {
  std::vector<std::string> articles;
  for (const std::string& path : CorpusArticleFiles()) {
    std::string group = fs::path(path).parent_path().filename().string();
    if (std::find(Groups.begin(), Groups.end(), group) != Groups.end()) articles.push_back(ReadFileBytes(path));
  }
  return articles;
}

// Every Message-ID the server holds in the listed groups, once each, sorted.
std::vector<std::string> ServerIds(const InnServer& server) {
  std::set<std::string> ids;
  for (const std::string& g : Groups)
    for (const std::string& id : MessageIdsOnServer(server, g)) ids.insert(id);
  return {ids.begin(), ids.end()};
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct ServerRound {
  InnServer Server;
  std::vector<std::string> Articles = CorpusArticlesOfGroups();
  std::string Error;
  ServerRound() {
    InnOptions options;
    options.Groups = Groups;
    Error = StartInn(Server, options);
  }
  // The next n corpus articles onto the server.
  void Load(std::size_t& next, std::size_t n) {
    std::vector<std::string> batch(Articles.begin() + next, Articles.begin() + std::min(Articles.size(), next + n));
    next += batch.size();
    InnLoad load = LoadArticles(Server, batch);
    ASSERT_EQ(load.Error, "");
  }
};

void PointAt(const RoundTree& t, const InnServer& server) {
  WriteFileBytes(t.Bin + "/HOMEBBS.NNTP", NntpSettingsText(server, "first-fetch = 100000\nmax-per-group = 100000\n"));
}

// The article of the group whose body holds text; "" when none.
std::string IdOfArticleHolding(const InnServer& server, const std::string& group, const std::string& text) {
  for (const std::string& id : MessageIdsOnServer(server, group))
    if (ArticleOnServer(server, id).find(text) != std::string::npos) return id;
  return "";
}

int Count(const std::vector<std::string>& v, const std::string& x) {
  return static_cast<int>(std::count(v.begin(), v.end(), x));
}

std::string Summary(const ShellResult& r) {
  std::size_t at = r.Out.rfind("Round: ");
  return at == std::string::npos ? "" : r.Out.substr(at, r.Out.find('\n', at) - at);
}

}  // namespace

// The first round fetches every article and packs it; MultiMail opens the
// packet and answers a letter. The next round sees the newer reply packet,
// so the first packet was taken: its spool goes, the reply is posted, found
// on the server, and comes back alone in the next packet. A reply packet
// made by a script, with a mail, goes the same way.
TEST(RoundServer, PacketOpensInMultiMailAndItsRepliesReachTheServerOnce) {
  if (std::string m = Missing(); !m.empty()) GTEST_SKIP() << m;
  if (std::string m = MultiMailMissing(); !m.empty()) GTEST_SKIP() << m;
  ServerRound s;
  ASSERT_EQ(s.Error, "");
  std::size_t next = 0;
  s.Load(next, s.Articles.size());
  RoundTree t(QWKFETCH_BINARY);
  PointAt(t, s.Server);
  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::vector<std::string> all = ServerIds(s.Server);
  ASSERT_GT(all.size(), 250u);
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), all) << r.Out << r.Err;
  EXPECT_EQ(Summary(r), "Round: 0 replies posted, 0 mails sent, " + std::to_string(all.size()) +
                            " articles fetched, " + std::to_string(all.size()) + " messages in packet " + t.Qwk);

  std::vector<UnpackedMessage> messages = PacketMessages(t.Qwk);
  auto first = std::find_if(messages.begin(), messages.end(), [](const UnpackedMessage& m) { return m.Conference == 1; });
  ASSERT_NE(first, messages.end());
  MultiMailReplyRun mm = WriteMultiMailReplies(t.Qwk, t.Out, "sci.space",
                                               {{0, first->Number, false, "A reply written in MultiMail.\n"}}, 60000);
  ASSERT_EQ(mm.Error, "");
  ASSERT_TRUE(fs::exists(t.Out + "/homebbs.rep"));

  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string reply = IdOfArticleHolding(s.Server, "sci.space", "A reply written in MultiMail.");
  ASSERT_NE(reply, "") << r.Out;
  EXPECT_EQ(Count(MessageIdsOnServer(s.Server, "sci.space"), reply), 1);
  EXPECT_EQ(PacketMessageIds(t.Qwk), std::vector<std::string>{reply});
  EXPECT_EQ(Summary(r), "Round: 1 reply posted, 0 mails sent, 1 article fetched, 1 message in packet " + t.Qwk);

  ReplyMessage article, mail;
  article.Conference = 2;
  article.Subject = "Made by a script";
  article.Lines = {"A reply made by the builder."};
  mail.Status = '*';
  mail.Conference = 0;
  mail.To = "jane@zt.home.arpa";
  mail.Subject = "Private";
  mail.Lines = {"Just between us."};
  ASSERT_EQ(WriteReplyPacket(t.Out + "/HOMEBBS.REP", "HOMEBBS", {article, mail}), "");
  MakeDirectory(t.Root / "sent");
  WriteExecutable(t.Root / "sendmail", "#!/bin/sh\ncat > " + ShellQuote(t.Root / "sent/mail") + "\n");
  r = RunRound(t, "QWKPOST_SENDMAIL=" + ShellQuote(t.Root / "sendmail"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string scripted = IdOfArticleHolding(s.Server, "comp.graphics", "A reply made by the builder.");
  ASSERT_NE(scripted, "");
  EXPECT_EQ(FieldOf(ArticleOnServer(s.Server, scripted), "Newsgroups"), "comp.graphics");
  EXPECT_NE(ReadFileBytes(t.Root / "sent/mail").find("Just between us."), std::string::npos);
  EXPECT_EQ(PacketMessageIds(t.Qwk), std::vector<std::string>{scripted});
  EXPECT_EQ(Summary(r), "Round: 1 reply posted, 1 mail sent, 1 article fetched, 1 message in packet " + t.Qwk);
}

// Files left in the news directory are posted by the next round, with or
// without a reply packet: one the server holds already counts as posted and
// is not doubled; one it refuses is set aside with its answer, the round
// goes on (the packet is made) and ends with exit code 1.
TEST(RoundServer, RepostsCountAsPostedAndRefusalsAreSetAside) {
  if (std::string m = Missing(); !m.empty()) GTEST_SKIP() << m;
  ServerRound s;
  ASSERT_EQ(s.Error, "");
  std::size_t next = 0;
  s.Load(next, 20);
  RoundTree t(QWKFETCH_BINARY);
  PointAt(t, s.Server);
  const std::string good =
      "From: John Doe <john@zt.home.arpa>\nNewsgroups: rec.autos\nSubject: Left over\n"
      "Date: Fri, 1 Jan 2027 09:00:00 +0000\nMessage-ID: <left.1@zt.home.arpa>\n\nPosted once.\n";
  WriteFileBytes(t.News + "/left.art", good);
  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(Summary(r).find("1 reply posted"), std::string::npos) << r.Out;

  WriteFileBytes(t.News + "/left.art", good);
  const std::string refused = "Newsgroups: rec.autos\nSubject: no sender\nMessage-ID: <nf.1@zt.home.arpa>\n\nx\n";
  WriteFileBytes(t.News + "/refused.art", refused);
  s.Load(next, 5);
  r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("qwksync: posting failed: 1 file not posted"), std::string::npos) << r.Err;
  EXPECT_NE(r.Out.find("(the server had it already)"), std::string::npos) << r.Out;
  EXPECT_NE(Summary(r).find("1 reply posted"), std::string::npos) << r.Out;
  EXPECT_EQ(Count(MessageIdsOnServer(s.Server, "rec.autos"), "<left.1@zt.home.arpa>"), 1);
  EXPECT_EQ(ReadFileBytes(t.News + "/rejected/refused.art"), refused);
  EXPECT_EQ(ReadFileBytes(t.News + "/rejected/refused.art.reason").rfind("441 ", 0), 0u);
  EXPECT_TRUE(FilesEndingWith(t.News, ".art").empty());
  // Not taken: the packet holds the first round's articles and the new ones.
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), ServerIds(s.Server));
}

// With the real fetcher: a packet left untaken makes the next one hold its
// articles and the new ones; once taken, its spool is retired and the next
// packet holds only what came since.
TEST(RoundServer, UntakenPacketsKeepTheirArticlesTakenOnesAreRetired) {
  if (std::string m = Missing(); !m.empty()) GTEST_SKIP() << m;
  ServerRound s;
  ASSERT_EQ(s.Error, "");
  std::size_t next = 0;
  s.Load(next, 50);
  RoundTree t(QWKFETCH_BINARY);
  PointAt(t, s.Server);
  ASSERT_EQ(RunRound(t).ExitCode, 0);
  std::vector<std::string> first = Sorted(PacketMessageIds(t.Qwk));
  EXPECT_EQ(first, ServerIds(s.Server));
  s.Load(next, 30);
  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::vector<std::string> second = Sorted(PacketMessageIds(t.Qwk));
  EXPECT_EQ(second, ServerIds(s.Server));
  EXPECT_GT(second.size(), first.size());

  fs::rename(t.Qwk, t.Root / "taken.qwk");
  std::vector<std::string> before = ServerIds(s.Server);
  s.Load(next, 20);
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::vector<std::string> fresh;
  for (const std::string& id : ServerIds(s.Server))
    if (!std::binary_search(before.begin(), before.end(), id)) fresh.push_back(id);
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), fresh);
}

namespace {

// Waits until nothing a killed round started still holds the spool's lock.
bool SpoolFree(const RoundTree& t) {
  return WaitFor(
      [&] {
        FileLock lock;
        if (LockFile(t.Spool + "/.lock", -1, lock) != DosOk) return false;
        UnlockFile(lock);
        return RunShell("flock -n " + ShellQuote(t.Work) + " true").ExitCode == 0;
      },
      30000);
}

}  // namespace

// SIGKILL at many points of a round that posts (a reply packet of three
// articles and files left over), fetches and packs, the first packet taken
// just before; then one clean round. Whatever point the kill hit, every
// article of the server is in the taken packet or in the last one, exactly
// once, and every reply is on the server exactly once.
TEST(RoundServer, KilledAnywhereTheNextRoundLosesAndDoublesNothing) {
  if (std::string m = Missing(); !m.empty()) GTEST_SKIP() << m;
  if (RunShell("command -v setsid && command -v flock").ExitCode != 0) GTEST_SKIP() << "setsid or flock is missing";
  ServerRound s;
  ASSERT_EQ(s.Error, "");
  std::size_t next = 0;
  s.Load(next, 60);
  // The points: spread over the time a round of the kind killed below
  // takes (a reply packet, a left-over file, a few new articles, the first
  // packet taken).
  RoundTree timing(QWKFETCH_BINARY);
  PointAt(timing, s.Server);
  ASSERT_EQ(RunRound(timing).ExitCode, 0);
  fs::remove(timing.Qwk);
  ReplyMessage timed;
  timed.Subject = "Timing the round";
  timed.Lines = {"A reply of the timing round."};
  ASSERT_EQ(WriteReplyPacket(timing.Out + "/HOMEBBS.REP", "HOMEBBS", {timed}), "");
  s.Load(next, 3);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunRound(timing).ExitCode, 0);
  long round_ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  std::vector<long> kill_ms = {0, 1, 2, 5};
  for (int i = 1; i <= 16; ++i) kill_ms.push_back(round_ms * i / 17);

  int interrupted = 0;
  for (std::size_t k = 0; k < kill_ms.size(); ++k) {
    SCOPED_TRACE("killed after " + std::to_string(kill_ms[k]) + " ms of a round of " + std::to_string(round_ms));
    RoundTree t(QWKFETCH_BINARY);
    PointAt(t, s.Server);
    ASSERT_EQ(RunRound(t).ExitCode, 0);
    std::vector<std::string> taken = PacketMessageIds(t.Qwk);
    fs::remove(t.Qwk);
    s.Load(next, 3);
    std::vector<std::string> subjects;
    std::vector<ReplyMessage> replies(3);
    for (int j = 0; j < 3; ++j) {
      replies[j].Conference = j + 1;
      replies[j].Subject = "Kill " + std::to_string(k) + " reply " + std::to_string(j);
      subjects.push_back(replies[j].Subject);
      replies[j].Lines = {"Reply " + std::to_string(j) + " of kill point " + std::to_string(k) + "."};
    }
    ASSERT_EQ(WriteReplyPacket(t.Out + "/HOMEBBS.REP", "HOMEBBS", replies), "");
    WriteFileBytes(t.News + "/left.art",
                   "From: John Doe <john@zt.home.arpa>\nNewsgroups: sci.space\nSubject: Left " + std::to_string(k) +
                       "\nMessage-ID: <left." + std::to_string(k) + "@zt.home.arpa>\n\nLeft over.\n");

    std::string pid_file = t.Root / "round.pid";
    // A session of its own, so that the kill reaches the round and the
    // programs it runs, as a power cut or the OOM killer would.
    std::string log = t.Root / "killed.log";
    RunShell("cd " + ShellQuote(t.Root.Path) + " && setsid sh -c 'echo $$ > \"$0\"; exec \"$1\" HOMEBBS' " +
             ShellQuote(pid_file) + " " + ShellQuote(t.Bin + "/qwksync") + " >" + ShellQuote(log) +
             " 2>&1 </dev/null &");
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(pid_file).find('\n') != std::string::npos; }, 5000));
    int pid = std::atoi(ReadFileBytes(pid_file).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_ms[k]));
    ::kill(-pid, SIGKILL);
    ASSERT_TRUE(SpoolFree(t));
    if (ReadFileBytes(log).find("Round: ") == std::string::npos) ++interrupted;

    ShellResult clean = RunRound(t);
    ASSERT_EQ(clean.ExitCode, 0) << clean.Out << clean.Err;
    std::vector<std::string> last = PacketMessageIds(t.Qwk);
    std::vector<std::string> held = last;
    held.insert(held.end(), taken.begin(), taken.end());
    EXPECT_EQ(Sorted(held), ServerIds(s.Server))
        << "killed round:\n" << ReadFileBytes(log) << "clean round:\n" << clean.Out << clean.Err
        << "spool:\n" << RunShell("ls -la " + ShellQuote(t.Spool) + "; cat " + ShellQuote(t.Spool + "/.qwksync")).Out
        << "last packet: " << last.size() << ", taken: " << taken.size();
    std::vector<OverviewLine> overview;
    for (const std::string& g : Groups)
      for (const OverviewLine& line : OverviewOnServer(s.Server, g)) overview.push_back(line);
    for (const std::string& subject : subjects)
      EXPECT_EQ(std::count_if(overview.begin(), overview.end(), [&](const OverviewLine& l) { return l.Subject == subject; }),
                1)
          << subject;
    EXPECT_EQ(Count(MessageIdsOnServer(s.Server, "sci.space"), "<left." + std::to_string(k) + "@zt.home.arpa>"), 1);
    if (HasFailure()) break;
  }
  // The points did fall inside rounds, not only after their ends.
  RecordProperty("interrupted", interrupted);
  EXPECT_GE(interrupted, static_cast<int>(kill_ms.size()) / 2);
}
