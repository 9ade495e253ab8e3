// qwksync against the private INN, with the real qwkfetch: days of a reader
// with MultiMail, whose packets are never replaced and whose replies reach
// the server once, replies from a script, refused articles set aside, each
// packet holding what came since, and a round killed anywhere losing and
// doubling nothing.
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
#include "os/file_lock.h"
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

// The Message-IDs of every packet in the output directory, together.
std::vector<std::string> ArticlesInPackets(const RoundTree& t) {
  std::vector<std::string> ids;
  for (const std::string& packet : PacketsIn(t))
    for (const std::string& id : PacketMessageIds(packet)) ids.push_back(id);
  return ids;
}

std::string Summary(const ShellResult& r) {
  std::size_t at = r.Out.rfind("Round: ");
  return at == std::string::npos ? "" : r.Out.substr(at, r.Out.find('\n', at) - at);
}

}  // namespace

// Four days of a reader with MultiMail, its packet directory the output
// directory and its reply directory its default ~/mmail/up/ under the HOME
// it shares with the round. Day 1: a round; three letters read, one
// answered. Day 2: the old packet is as MultiMail left it (its read marks
// in it), the reply is on the server once, and a new packet beside it holds
// exactly what came since, the reply included. Day 3: nothing read, a
// scripted reply packet with a mail in the output directory. Day 4: nothing
// new, no packet. No packet changes once made.
TEST(RoundServer, FourDaysWithMultiMailNothingHeldIsReplacedAndRepliesGoOnce) {
  if (std::string m = Missing(); !m.empty()) GTEST_SKIP() << m;
  if (std::string m = MultiMailMissing(); !m.empty()) GTEST_SKIP() << m;
  ServerRound s;
  ASSERT_EQ(s.Error, "");
  std::size_t next = 0;
  s.Load(next, s.Articles.size() - 4);
  RoundTree t(QWKFETCH_BINARY);
  PointAt(t, s.Server);
  MultiMailSession mm;
  const std::string home = "HOME=" + ShellQuote(mm.Home.Path);

  // Day 1.
  ShellResult r = RunRound(t, home);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::vector<std::string> day1 = ServerIds(s.Server);
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), day1) << r.Out << r.Err;
  EXPECT_EQ(Summary(r), "Round: 0 replies posted, 0 mails sent, " + std::to_string(day1.size()) +
                            " articles fetched, " + std::to_string(day1.size()) + " messages in packet " + t.Qwk);
  std::vector<int> numbers;
  for (const UnpackedMessage& m : PacketMessages(t.Qwk))
    if (m.Conference == 1) numbers.push_back(static_cast<int>(m.Number));
  std::sort(numbers.begin(), numbers.end());
  ASSERT_GE(numbers.size(), 3u);
  MultiMailReplyRun day = SpendADayInMultiMail(mm, t.Qwk, t.Out, "sci.space", {0, 1, 2},
                                               {{2, numbers[2], false, "A reply written in MultiMail.\n"}}, 90000);
  ASSERT_EQ(day.Error, "");
  ASSERT_TRUE(fs::exists(mm.Home / "mmail/up/homebbs.rep"));
  const std::string as_left = ReadFileBytes(t.Qwk);
  ASSERT_NE(RunShell("unzip -l " + ShellQuote(t.Qwk) + " | grep -i 'HOMEBBS.RED'").ExitCode, 1)
      << "MultiMail wrote no read marks into the packet";

  // Day 2.
  s.Load(next, 4);
  r = RunRound(t, home);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string reply = IdOfArticleHolding(s.Server, "sci.space", "A reply written in MultiMail.");
  ASSERT_NE(reply, "") << r.Out;
  EXPECT_EQ(Count(MessageIdsOnServer(s.Server, "sci.space"), reply), 1);
  EXPECT_FALSE(fs::exists(mm.Home / "mmail/up/homebbs.rep"));
  EXPECT_EQ(ReadFileBytes(t.Qwk), as_left);
  std::string second = t.Out + "/HOMEBBS_0002.QWK";
  std::vector<std::string> since;
  for (const std::string& id : ServerIds(s.Server))
    if (!std::binary_search(day1.begin(), day1.end(), id)) since.push_back(id);
  EXPECT_EQ(since.size(), 5u);
  EXPECT_EQ(Sorted(PacketMessageIds(second)), since);
  EXPECT_EQ(Summary(r), "Round: 1 reply posted, 0 mails sent, 5 articles fetched, 5 messages in packet " + second);
  // Opened again, the old packet shows the three letters read.
  std::string areas = MultiMailScreen(mm, t.Qwk, t.Out, "Area#", 20000);
  std::size_t at = areas.find("sci.space");
  std::string row = at == std::string::npos ? "" : areas.substr(at, areas.find('\n', at) - at);
  long total = 0, unread = 0;
  ASSERT_EQ(std::sscanf(row.c_str(), "sci.space %ld %ld", &total, &unread), 2) << "[" << row << "]";
  EXPECT_EQ(total, static_cast<long>(numbers.size()));
  EXPECT_EQ(unread, total - 3) << areas;
  // The packet list of the output directory shows both packets.
  std::string list = MultiMailScreen(mm, "", t.Out, "HOMEBBS_0002.QWK", 20000);
  EXPECT_NE(list.find("HOMEBBS .QWK"), std::string::npos) << list;
  EXPECT_EQ(ReadFileBytes(t.Qwk), as_left);

  // Day 3: nothing read; a reply packet made by a script, with a mail.
  const std::string second_bytes = ReadFileBytes(second);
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
  r = RunRound(t, home + " QWKPOST_SENDMAIL=" + ShellQuote(t.Root / "sendmail"));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string scripted = IdOfArticleHolding(s.Server, "comp.graphics", "A reply made by the builder.");
  ASSERT_NE(scripted, "");
  EXPECT_EQ(FieldOf(ArticleOnServer(s.Server, scripted), "Newsgroups"), "comp.graphics");
  EXPECT_NE(ReadFileBytes(t.Root / "sent/mail").find("Just between us."), std::string::npos);
  std::string third = t.Out + "/HOMEBBS_0003.QWK";
  EXPECT_EQ(PacketMessageIds(third), std::vector<std::string>{scripted});
  EXPECT_EQ(Summary(r), "Round: 1 reply posted, 1 mail sent, 1 article fetched, 1 message in packet " + third);

  // Day 4: nothing new.
  const std::string third_bytes = ReadFileBytes(third);
  r = RunRound(t, home);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(Summary(r), "Round: 0 replies posted, 0 mails sent, 0 articles fetched, nothing new: no packet made");
  EXPECT_EQ(PacketsIn(t), (std::vector<std::string>{t.Qwk, second, third}));
  EXPECT_EQ(ReadFileBytes(t.Qwk), as_left);
  EXPECT_EQ(ReadFileBytes(second), second_bytes);
  EXPECT_EQ(ReadFileBytes(third), third_bytes);
}

// Files left in the news directory are posted by the next round, with or
// without a reply packet: one posted before counts as posted and is not
// doubled; one it refuses is set aside with its answer, the round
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
  EXPECT_NE(r.Out.find("<left.1@zt.home.arpa> (posted already: not sent again)"), std::string::npos) << r.Out;
  EXPECT_NE(Summary(r).find("1 reply posted"), std::string::npos) << r.Out;
  EXPECT_EQ(Count(MessageIdsOnServer(s.Server, "rec.autos"), "<left.1@zt.home.arpa>"), 1);
  EXPECT_EQ(ReadFileBytes(t.News + "/rejected/refused.art"), refused);
  EXPECT_EQ(ReadFileBytes(t.News + "/rejected/refused.art.reason").rfind("441 ", 0), 0u);
  EXPECT_TRUE(FilesEndingWith(t.News, ".art").empty());
  // The two packets together hold every article once.
  EXPECT_EQ(Sorted(ArticlesInPackets(t)), ServerIds(s.Server));
}

// With the real fetcher, round after round: each packet holds exactly the
// articles that came since the one before, the earlier ones stay as they
// were made, and a packet the reader deleted frees its name.
TEST(RoundServer, EachPacketHoldsExactlyWhatCameSince) {
  if (std::string m = Missing(); !m.empty()) GTEST_SKIP() << m;
  ServerRound s;
  ASSERT_EQ(s.Error, "");
  std::size_t next = 0;
  RoundTree t(QWKFETCH_BINARY);
  PointAt(t, s.Server);
  std::vector<std::string> before;
  std::vector<std::pair<std::string, std::string>> made;  // path, bytes
  for (std::size_t n : {50, 30, 20}) {
    s.Load(next, n);
    ShellResult r = RunRound(t);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    std::vector<std::string> fresh;
    for (const std::string& id : ServerIds(s.Server))
      if (!std::binary_search(before.begin(), before.end(), id)) fresh.push_back(id);
    std::vector<std::string> packets = PacketsIn(t);
    ASSERT_EQ(packets.size(), made.size() + 1);
    EXPECT_EQ(Sorted(PacketMessageIds(packets.back())), fresh);
    for (const auto& [path, bytes] : made) EXPECT_EQ(ReadFileBytes(path), bytes) << path;
    made.push_back({packets.back(), ReadFileBytes(packets.back())});
    before = ServerIds(s.Server);
  }
  fs::remove(t.Qwk);
  s.Load(next, 5);
  ASSERT_EQ(RunRound(t).ExitCode, 0);
  EXPECT_EQ(PacketMessageIds(t.Qwk).size(), 5u);
}

namespace {

// Waits until nothing a killed round started still holds the spool's lock.
bool SpoolFree(const RoundTree& t) {
  return WaitFor(
      [&] {
        FileLock lock;
        if (LockFile(t.Spool + "/.lock", -1, lock)) return false;
        UnlockFile(lock);
        return RunShell("flock -n " + ShellQuote(t.Work) + " true").ExitCode == 0;
      },
      30000);
}

}  // namespace

// SIGKILL at many points of a round that posts (two reply packets of three
// articles and files left over), fetches and packs, a packet of an earlier
// round in the output directory; then one clean round. Whatever point the
// kill hit, the packets in the output directory together hold every article
// of the server exactly once, every reply is on the server exactly once, and
// no packet changed after it was made.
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
  ReplyMessage timed;
  timed.Subject = "Timing the round";
  timed.Lines = {"A reply of the timing round."};
  ASSERT_EQ(WriteReplyPacket(timing.Out + "/HOMEBBS.REP", "HOMEBBS", {timed}), "");
  MakeDirectory(timing.Home + "/mmail");
  MakeDirectory(timing.Up);
  timed.Subject = "Timing the round again";
  ASSERT_EQ(WriteReplyPacket(timing.Up + "/homebbs.rep", "HOMEBBS", {timed}), "");
  s.Load(next, 3);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunRound(timing).ExitCode, 0);
  long round_ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  std::vector<long> kill_ms = {0, 1, 2, 5};
  for (int i = 1; i <= 24; ++i) kill_ms.push_back(round_ms * i / 25);

  int interrupted = 0;
  for (std::size_t k = 0; k < kill_ms.size(); ++k) {
    SCOPED_TRACE("killed after " + std::to_string(kill_ms[k]) + " ms of a round of " + std::to_string(round_ms));
    RoundTree t(QWKFETCH_BINARY);
    PointAt(t, s.Server);
    ASSERT_EQ(RunRound(t).ExitCode, 0);
    const std::string first = ReadFileBytes(t.Qwk);
    s.Load(next, 3);
    std::vector<std::string> subjects;
    std::vector<ReplyMessage> replies(3);
    for (int j = 0; j < 3; ++j) {
      replies[j].Conference = j + 1;
      replies[j].Subject = "Kill " + std::to_string(k) + " reply " + std::to_string(j);
      subjects.push_back(replies[j].Subject);
      replies[j].Lines = {"Reply " + std::to_string(j) + " of kill point " + std::to_string(k) + "."};
    }
    // Two reply packets, where a script and where MultiMail save them.
    ASSERT_EQ(WriteReplyPacket(t.Out + "/HOMEBBS.REP", "HOMEBBS", {replies[0], replies[1]}), "");
    MakeDirectory(t.Home + "/mmail");
    MakeDirectory(t.Up);
    ASSERT_EQ(WriteReplyPacket(t.Up + "/homebbs.rep", "HOMEBBS", {replies[2]}), "");
    WriteFileBytes(t.News + "/left.art",
                   "From: John Doe <john@zt.home.arpa>\nNewsgroups: sci.space\nSubject: Left " + std::to_string(k) +
                       "\nMessage-ID: <left." + std::to_string(k) + "@zt.home.arpa>\n\nLeft over.\n");

    std::string pid_file = t.Root / "round.pid";
    // A session of its own, so that the kill reaches the round and the
    // programs it runs, as a power cut or the OOM killer would.
    std::string log = t.Root / "killed.log";
    RunShell("cd " + ShellQuote(t.Root.Path) + " && HOME=" + ShellQuote(t.Home) +
             " setsid sh -c 'echo $$ > \"$0\"; exec \"$1\" HOMEBBS' " +
             ShellQuote(pid_file) + " " + ShellQuote(t.Bin + "/qwksync") + " >" + ShellQuote(log) +
             " 2>&1 </dev/null &");
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(pid_file).find('\n') != std::string::npos; }, 5000));
    int pid = std::atoi(ReadFileBytes(pid_file).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_ms[k]));
    ::kill(-pid, SIGKILL);
    ASSERT_TRUE(SpoolFree(t));
    if (ReadFileBytes(log).find("Round: ") == std::string::npos) ++interrupted;
    std::vector<std::pair<std::string, std::string>> after_kill;
    for (const std::string& packet : PacketsIn(t)) after_kill.push_back({packet, ReadFileBytes(packet)});

    ShellResult clean = RunRound(t);
    ASSERT_EQ(clean.ExitCode, 0) << clean.Out << clean.Err;
    EXPECT_EQ(Sorted(ArticlesInPackets(t)), ServerIds(s.Server))
        << "killed round:\n" << ReadFileBytes(log) << "clean round:\n" << clean.Out << clean.Err
        << "spool:\n" << RunShell("ls -la " + ShellQuote(t.Spool) + "; cat " + ShellQuote(t.Spool + "/.qwksync")).Out
        << "output:\n" << RunShell("ls -laR " + ShellQuote(t.Out)).Out;
    EXPECT_EQ(ReadFileBytes(t.Qwk), first);
    for (const auto& [path, bytes] : after_kill) EXPECT_EQ(ReadFileBytes(path), bytes) << path << " changed";
    EXPECT_FALSE(fs::exists(t.Out + "/.qwksync-new"));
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
  // The points did fall inside rounds, not only after their ends. A round
  // on a busy machine may run a third faster or slower than the one timed,
  // so the late points can fall after its end: a third of them must hit.
  RecordProperty("interrupted", interrupted);
  EXPECT_GE(interrupted, static_cast<int>(kill_ms.size()) / 3);
}
