// The round with a stand-in fetcher: which packet holds which articles, when
// the spool is retired, what the round says and how it ends. The rounds
// against a real news server are in tests/e2e/round_server_test.cpp.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "os/exact_files.h"
#include "os/dos_error.h"
#include "os/durable_file.h"
#include "support/rep_builder.h"
#include "support/round_fixture.h"
#include "support/scratch.h"
#include "support/shell_run.h"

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

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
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

// Day by day: a packet that is not taken keeps its spool, so the next one
// holds its articles and the new ones; a taken packet's spool files go, and
// exactly those; with nothing new no packet is made and the last one stays.
TEST(Round, UntakenPacketsKeepTheirSpoolAndTakenOnesAreRetired) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", 3));
  ShellResult r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), IdsOf("a", 3));
  EXPECT_EQ(LastLine(r.Out),
            "Round: 0 replies posted, 0 mails sent, 3 articles fetched, 3 messages in packet " + t.Qwk);
  for (const char* step : {"qwksync: fetching: qwkfetch ", "qwksync: packing: zt "})
    EXPECT_NE(r.Out.find(step), std::string::npos) << step << r.Out;

  // Nothing new: the packet is left as it was.
  FileStamp first = IdentityOf(t.Qwk);
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(IdentityOf(t.Qwk), first);
  EXPECT_NE(r.Out.find("qwksync: keeping the spool: " + t.Qwk + " was not taken yet"), std::string::npos) << r.Out;
  EXPECT_EQ(LastLine(r.Out), "Round: 0 replies posted, 0 mails sent, 0 articles fetched, no new articles: no packet "
                             "made, " + t.Qwk + " left as it was");

  // Not taken, new articles: the next packet holds both.
  WriteFileBytes(t.Feed + "/0002", SpoolFileOf("b", 2));
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(Sorted(PacketMessageIds(t.Qwk)), Sorted(Joined(IdsOf("a", 3), IdsOf("b", 2))));

  // Taken (the reader moved it away): its spool goes, a file that came in
  // meanwhile by another way stays and makes the next packet alone.
  fs::remove(t.Qwk);
  WriteFileBytes(t.Spool + "/0003", SpoolFileOf("c", 1));
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("qwksync: retiring the spool of the packet taken: 2 files"), std::string::npos) << r.Out;
  EXPECT_EQ(SpoolNames(t), std::vector<std::string>{"0003"});
  EXPECT_EQ(PacketMessageIds(t.Qwk), IdsOf("c", 1));

  // Taken and nothing new: an empty spool, no packet.
  fs::remove(t.Qwk);
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_TRUE(SpoolNames(t).empty());
  EXPECT_FALSE(fs::exists(t.Qwk));
  EXPECT_NE(LastLine(r.Out).find("no new articles: no packet made"), std::string::npos) << r.Out;
}

// A reply packet newer than the packet means the reader took it, even when
// the packet file is still there; the decision is on disk before the reply
// packet is converted, so a conversion that fails (and stops the round)
// does not lose it. A reply packet older than the packet says nothing.
TEST(Round, NewerReplyPacketMeansTakenAndIsRecordedBeforeConversion) {
  if (ToolsMissing()) GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", 2));
  ASSERT_EQ(RunRound(t).ExitCode, 0);
  std::string rep = t.Out + "/HOMEBBS.REP";

  // Older than the packet: not taken; for another system: the round stops.
  ReplyMessage reply;
  reply.Lines = {"text"};
  ASSERT_EQ(WriteReplyPacket(rep, "OTHERBBS", {reply}), "");
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, rep.c_str(), times, 0), 0);
  ShellResult r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("qwksync: replies failed: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("the round stops here"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out.find("qwksync: fetching"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("Round: "), std::string::npos) << r.Out;
  fs::remove(rep);
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(SpoolNames(t), std::vector<std::string>{"0001"});

  // Newer: taken, although the conversion fails and the packet is still there.
  ASSERT_EQ(WriteReplyPacket(rep, "OTHERBBS", {reply}), "");
  r = RunRound(t);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(SpoolNames(t), std::vector<std::string>{"0001"});  // the round stopped before retiring
  fs::remove(rep);
  r = RunRound(t);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_TRUE(SpoolNames(t).empty()) << r.Out;
  EXPECT_TRUE(fs::exists(t.Qwk));  // left as it was: nothing new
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
    ASSERT_EQ(LockFile(t.Spool + "/.lock", -1, held), DosOk);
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
