// The round with a stand-in fetcher: which packet holds which articles,
// where reply packets are found, what the round leaves alone, what it says
// and how it ends. The rounds
// against a real news server are in tests/e2e/round_server_test.cpp.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "os/file_lock.h"
#include "os/file_names.h"
#include "support/rep_builder.h"
#include "support/round_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "sync/first_packet_record.h"
#include "support/corpus_packet.h"

namespace fs = std::filesystem;

namespace {

bool ToolsMissing() { return RunShell("command -v zip && command -v unzip && command -v flock").ExitCode != 0; }

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> IdsOf(const std::string& tag, int n) {
  std::vector<std::string> ids;
  for (int k = 1; k <= n; ++k) ids.push_back("<" + tag + "." + std::to_string(k) + "@zt.home.arpa>");
  return ids;
}


std::vector<std::string> SpoolNames(const RoundTree& t) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(t.Spool))
    if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
  return Sorted(names);
}

std::string LastLine(const std::string& out) {
  std::string s = out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
}

}  // namespace

// Day by day: each round with something new delivers a packet of its own
// beside the ones the reader holds, which are never touched again; the
// spool files that went into it leave the spool; with nothing new no packet
// is made. A name freed by the reader is used again, a name the reader's
// file holds is not.
TEST(Round, EachRoundDeliversANewPacketBesideTheOnesHeld) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", 3));
  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), IdsOf("a", 3));
  EXPECT_EQ(LastLine(r.Out),
            "Round: 0 replies posted, 0 mails sent, 3 articles fetched, 3 messages in packet " + t.Qwk);
  for (const char* step : {"qwksync: fetching: qwkfetch ", "qwksync: packing: zt ",
                           "qwksync: the spool of the packet delivered removed: 1 file"})
    EXPECT_NE(r.Out.find(step), std::string::npos) << step << r.Out;
  EXPECT_TRUE(SpoolNames(t).empty());
  EXPECT_FALSE(fs::exists(t.Out + "/.qwksync-new")) << "the staging directory is left";

  // The reader marks what was read in the packet itself: it stays as the
  // reader left it, whatever comes.
  WriteFileBytes(t.Qwk, ReadFileBytes(t.Qwk) + "read marks");
  const std::string held = ReadFileBytes(t.Qwk);
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(LastLine(r.Out), "Round: 0 replies posted, 0 mails sent, 0 articles fetched, nothing new: no packet made");
  EXPECT_EQ(PacketsIn(t), std::vector<std::string>{t.Qwk});

  WriteFileBytes(t.Feed + "/0002", SpoolFileOf("b", 2));
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string second = t.Out + "/HOMEBBS_0002.QWK";
  EXPECT_EQ(LastLine(r.Out), "Round: 0 replies posted, 0 mails sent, 2 articles fetched, 2 messages in packet " + second);
  EXPECT_EQ(Sorted(PacketMessageIds(second)), IdsOf("b", 2));
  EXPECT_EQ(ReadFileBytes(t.Qwk), held);

  // The first read and deleted: its name is free again. A file of the
  // reader's under the next number is passed over, not replaced.
  fs::remove(t.Qwk);
  WriteFileBytes(t.Spool + "/0003", SpoolFileOf("c", 1));
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(PacketMessageIds(t.Qwk), IdsOf("c", 1));
  WriteFileBytes(t.Out + "/homebbs_0003.qwk", "the reader's own");
  WriteFileBytes(t.Spool + "/0004", SpoolFileOf("d", 1));
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(PacketMessageIds(t.Out + "/HOMEBBS_0004.QWK"), IdsOf("d", 1));
  EXPECT_EQ(ReadFileBytes(t.Out + "/homebbs_0003.qwk"), "the reader's own");
  EXPECT_EQ(Sorted(PacketMessageIds(second)), IdsOf("b", 2));
  EXPECT_TRUE(SpoolNames(t).empty());
}

// The record of the first release carries over: the files of its packet
// (taken or not) were delivered in it and leave the spool, the packet stays
// as it is, and only what came since makes the next packet.
TEST(Round, FirstReleaseRecordCarriesOverWithoutLossOrDoubling) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  WriteFileBytes(t.Spool + "/0001", SpoolFileOf("a", 2));
  ASSERT_EQ(RunShell("cd " + ShellQuote(t.Root.Path) + " && bin/zt bin/HOMEBBS /in").ExitCode, 0);
  const std::string packet = ReadFileBytes(t.Qwk);
  FirstPacketRecord old;
  old.Made = true;
  old.Packet = WhatIsAt(t.Qwk, Links::Follow).Stamp;
  old.Files = {{"0001", static_cast<std::int64_t>(fs::file_size(t.Spool + "/0001"))}};
  WriteFileBytes(t.Spool + "/.qwksync", FirstPacketRecordText(old));
  WriteFileBytes(t.Feed + "/0002", SpoolFileOf("b", 1));
  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(ReadFileBytes(t.Qwk), packet);
  EXPECT_EQ(PacketMessageIds(t.Out + "/HOMEBBS_0002.QWK"), IdsOf("b", 1));
  EXPECT_TRUE(SpoolNames(t).empty());
  EXPECT_EQ(ReadFileBytes(t.Spool + "/.qwksync"), "qwksync packet record 2\nend\n");
}

// Reply packets are found where readers save them: the output directory,
// MultiMail's ~/mmail/up/ (in lower case, as MultiMail names them) and the
// directories of HOMEBBS.REPLIES (relative to the configuration's). Each is
// converted once, the oldest first, then removed. A conversion that fails
// stops the round before the fetch, its reply packet kept.
TEST(Round, ReplyPacketsAreFoundWhereReadersSaveThemOldestFirst) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  MakeDirectory(t.Home + "/mmail");
  MakeDirectory(t.Up);
  MakeDirectory(t.Root / "saved");
  WriteFileBytes(t.Bin + "/HOMEBBS.REPLIES", "# where the other reader saves\n\n../saved\n");
  struct Placed {
    std::string Path;
    long Time;
  } placed[] = {{t.Up + "/homebbs.rep", 1700000300}, {t.Out + "/HOMEBBS.REP", 1700000100},
                {t.Bin + "/../saved/HomeBBS.rep", 1700000200}};
  for (const Placed& p : placed) {
    ReplyMessage reply;
    reply.Subject = "From " + p.Path.substr(t.Root.Path.size());
    reply.Lines = {"Saved at " + p.Path + "."};
    ASSERT_EQ(WriteReplyPacket(p.Path, "HOMEBBS", {reply}), "");
    struct timespec times[2] = {{p.Time, 0}, {p.Time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.Path.c_str(), times, 0), 0);
  }
  ShellResult r = RunRound(t);
  std::size_t at = 0;
  for (int i : {1, 2, 0}) {
    std::size_t next = r.Out.find("/out, the reply packet " + placed[i].Path, at);
    EXPECT_NE(next, std::string::npos) << placed[i].Path << " not converted in its turn:\n" << r.Out;
    at = next == std::string::npos ? at : next;
    EXPECT_FALSE(fs::exists(placed[i].Path));
  }
  std::string written;
  for (const std::string& file : FilesEndingWith(t.News, ".art")) written += ReadFileBytes(file);
  for (const Placed& p : placed) EXPECT_NE(written.find("Saved at " + p.Path + "."), std::string::npos) << p.Path;

  // For another system: the round stops, the packet is left.
  ReplyMessage reply;
  reply.Lines = {"text"};
  ASSERT_EQ(WriteReplyPacket(t.Up + "/homebbs.rep", "OTHERBBS", {reply}), "");
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", 1));
  r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("qwksync: replies failed: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("on " + t.Up + "/homebbs.rep; the round stops here"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out.find("qwksync: fetching"), std::string::npos) << r.Out;
  EXPECT_TRUE(fs::exists(t.Up + "/homebbs.rep"));
}

// What the user saved in the spool or the work directory, a reply packet or
// any archive, is named with where it belongs and left as it is: never read
// as articles, never packed, never removed; the round still posts and
// fetches, and ends with exit code 1.
TEST(Round, ReplyPacketsAndArchivesInTheSpoolOrWorkDirectoryAreNamedAndLeft) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  ReplyMessage reply;
  reply.Lines = {"text"};
  ASSERT_EQ(WriteReplyPacket(t.Spool + "/HOMEBBS.REP", "HOMEBBS", {reply}), "");
  WriteFileBytes(t.Spool + "/download", std::string("\x1F\x8B\x08\0", 4) + "gzip data");
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", 2));
  const std::string rep = ReadFileBytes(t.Spool + "/HOMEBBS.REP");
  ShellResult r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find(t.Spool + "/HOMEBBS.REP is a reply packet in the spool directory: not read, not packed, left "
                                 "where it is (a reply packet is looked for in " + t.Out + "/ or " + t.Up + "/)"),
            std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(t.Spool + "/download is a gzip archive in the spool directory"), std::string::npos) << r.Err;
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), IdsOf("a", 2));
  EXPECT_EQ(ReadFileBytes(t.Spool + "/HOMEBBS.REP"), rep);
  EXPECT_EQ(SpoolNames(t), (std::vector<std::string>{"HOMEBBS.REP", "download"}));

  // In the work directory the archiver would pack it: no packet is made,
  // the articles wait in the spool. The one in the spool is named again.
  CopyFileTo(t.Spool + "/HOMEBBS.REP", t.Work + "/homebbs.rep");
  WriteFileBytes(t.Feed + "/0002", SpoolFileOf("b", 1));
  r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find(t.Work + "/homebbs.rep is a reply packet in the work directory"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(t.Spool + "/HOMEBBS.REP is a reply packet in the spool directory"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFileBytes(t.Work + "/homebbs.rep"), rep);
  EXPECT_EQ(ReadFileBytes(t.Spool + "/HOMEBBS.REP"), rep);
  EXPECT_EQ(PacketsIn(t), std::vector<std::string>{t.Qwk});
  EXPECT_EQ(LastLine(r.Out), "Round: 0 replies posted, 0 mails sent, 1 article fetched, no packet made: the articles "
                             "wait in the spool " + t.Spool + "/");
  EXPECT_EQ(SpoolNames(t), (std::vector<std::string>{"0002", "HOMEBBS.REP", "download"}));
}

// A failed fetch is reported with its step; the packet is still made from
// what the spool holds, and the round ends with exit code 1.
TEST(Round, FailedFetchStillPacksTheSpool) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", 2));
  WriteFileBytes(t.Feed + "/FAIL", "");
  ShellResult r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("qwksync: fetching failed: "), std::string::npos) << r.Err;
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), IdsOf("a", 2));
  EXPECT_NE(LastLine(r.Out).find("2 messages in packet"), std::string::npos) << r.Out;
}

// A packing that fails (here the archiver fails; one that is not there at
// all the round's checks find before it starts) delivers nothing, keeps
// every article in the spool and says so, never "nothing new"; the next
// round that packs delivers them once.
TEST(Round, FailedPackingKeepsTheArticlesAndSaysSo) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  const std::string config = ReadFileBytes(t.Config);
  std::string broken = config;
  WriteExecutable(t.Root / "failing-archiver", "#!/bin/sh\nexit 3\n");
  broken.replace(broken.find(ZT_QWKZIP_BINARY), std::string(ZT_QWKZIP_BINARY).size(), t.Root / "failing-archiver");
  WriteFileBytes(t.Config, broken);
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", 2));
  ShellResult r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("qwksync: packing failed: "), std::string::npos) << r.Err;
  EXPECT_EQ(LastLine(r.Out), "Round: 0 replies posted, 0 mails sent, 2 articles fetched, no packet made: the articles "
                             "wait in the spool " + t.Spool + "/");
  EXPECT_EQ(SpoolNames(t), std::vector<std::string>{"0001"});
  EXPECT_TRUE(PacketsIn(t).empty());
  EXPECT_FALSE(fs::exists(t.Out + "/.qwksync-new"));
  WriteFileBytes(t.Config, config);
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), IdsOf("a", 2));
  EXPECT_TRUE(SpoolNames(t).empty());
}

// Wrong calls end with 2 before anything is done; a second round on the
// same spool (or a qwkfetch holding its lock) ends with 1 and touches
// nothing; a record that does not read leaves the spool alone.
TEST(Round, WrongCallsBusySpoolAndBrokenRecord) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", 1));
  for (const char* arguments : {"", " HOMEBBS extra", " -x", " NOSUCH"}) {
    ShellResult r = RunShell("cd " + ShellQuote(t.Root.Path) + " && " + ShellQuote(t.Bin + "/qwksync") + arguments);
    EXPECT_EQ(r.ExitCode, 2) << arguments;
    EXPECT_NE(r.Err.find("qwksync: "), std::string::npos) << arguments;
  }
  ShellResult r = RunShell("cd " + ShellQuote(t.Root.Path) + " && " + ShellQuote(t.Bin + "/qwksync") + " NOSUCH");
  EXPECT_NE(r.Err.find("cannot find the configuration: " + t.Bin + "/NOSUCH.CFG"), std::string::npos) << r.Err;

  {
    FileLock held;
    ASSERT_FALSE(LockFile(t.Spool + "/.lock", -1, held));
    r = RunRound(t);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("another round or qwkfetch is using the spool"), std::string::npos) << r.Err;
    UnlockFile(held);
  }
  EXPECT_TRUE(fs::exists(t.Feed + "/0001"));
  EXPECT_FALSE(fs::exists(t.Qwk));

  WriteFileBytes(t.Spool + "/.qwksync", "something else\n");
  r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find(".qwksync is not a record of this round; the spool is left alone"), std::string::npos) << r.Err;
  EXPECT_TRUE(fs::exists(t.Feed + "/0001"));
}

// Installed in a directory whose name holds a blank: zt splits its command
// line at blanks, so the round names the configuration to it as it was
// given, and zt beside the round finds the same file.
TEST(Round, RunsFromADirectoryWithABlankInItsName) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  std::string bin = t.Root / "with blank/bin";
  fs::create_directories(bin);
  for (const auto& e : fs::directory_iterator(t.Bin)) CopyFileTo(e.path().string(), bin + "/" + e.path().filename().string());
  // The stand-in finds its feed beside its own directory.
  MakeDirectory(t.Root / "with blank/feed");
  WriteFileBytes(t.Root / "with blank/feed/0001", SpoolFileOf("a", 2));
  ShellResult r = RunShell("cd / && timeout 60 " + ShellQuote(bin + "/qwksync") + " HOMEBBS");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("qwksync: packing: zt HOMEBBS /in /index"), std::string::npos) << r.Out;
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), IdsOf("a", 2));
}
