// A whole fetch of three articles once for every file call it makes (the
// lock, the state files, the spool file and its rename, the flushes), with
// that call failing: the run fails naming the file, or goes on where the
// failure costs nothing; either way no article is in the spool twice, no
// temporary file is left, and the next clean run completes with every
// article in the spool once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "fetch/fetch_run.h"
#include "support/fake_nntp_server.h"
#include "support/fetch_in_process.h"
#include "support/fetch_fixture.h"
#include "support/file_sweep.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {
constexpr int Articles = 3;

std::string Id(int n) { return "<sweep" + std::to_string(n) + "@example.org>"; }

std::string Served(int n) {
  return "From: poster@example.org\r\nDate: Fri, 1 Jan 2027 09:00:00 GMT\r\nSubject: s" + std::to_string(n) +
         "\r\nNewsgroups: misc.test\r\nMessage-ID: " + Id(n) + "\r\n\r\nbody " + std::to_string(n) + "\r\n";
}

// One group of three articles, for one connection.
void ThreeArticleServer(FakeSession& s) {
  FakeSend(s, "200 fake server ready\r\n");
  for (std::string line = FakeReadLine(s); !line.empty(); line = FakeReadLine(s)) {
    const std::string command = line.substr(0, line.find(' '));
    if (command == "CAPABILITIES") {
      FakeSend(s, "101 list\r\nVERSION 2\r\nREADER\r\nOVER\r\n.\r\n");
    } else if (command == "GROUP") {
      FakeSend(s, "211 3 1 3 misc.test\r\n");
    } else if (command == "OVER") {
      std::string over = "224 overview\r\n";
      for (int n = 1; n <= Articles; ++n)
        over += std::to_string(n) + "\ts" + std::to_string(n) + "\tposter\tdate\t" + Id(n) + "\t\t9\t1\r\n";
      FakeSend(s, over + ".\r\n");
    } else if (command == "ARTICLE") {
      int n = std::atoi(line.c_str() + 8);
      if (n < 1 || n > Articles) FakeSend(s, "423 no such article\r\n");
      else FakeSend(s, "220 " + std::to_string(n) + " " + Id(n) + "\r\n" + Served(n) + ".\r\n");
    } else if (command == "QUIT") {
      return FakeSend(s, "205 bye\r\n");
    } else {
      FakeSend(s, "500 what\r\n");
    }
  }
}

struct Fetched {
  int ExitCode = 0;
  std::string Err;
};

Fetched FetchOnce(const std::string& spool) {
  FakeNntpServer server;
  StartFakeServer(server, ThreeArticleServer);
  FetchRun run = LoopbackFetchRun(server.Port, spool);
  Fetched fetched;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    fetched.ExitCode = RunFetch(run);
  } catch (const RunEnded& end) {
    // What the main shows of it.
    fetched.ExitCode = end.ExitCode;
    if (!end.Unshown.empty()) fetched.Err = end.Unshown + "\n";
    if (!RunEndMessage.empty()) fetched.Err += "qwkfetch: " + RunEndMessage + "\n";
  }
  fetched.Err += testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  // A run that ended before it connected leaves the server waiting: a
  // connection of nothing lets it go.
  ReleaseFakeServer(server);
  return fetched;
}

std::map<std::string, int> Counts(const std::string& spool) {
  SpoolContents contents = ReadFetchSpool(spool);
  EXPECT_EQ(contents.Fault, "");
  return IdCounts(contents);
}

std::vector<std::string> TemporariesIn(const std::string& dir) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) left.push_back(name);
  }
  return left;
}

}  // namespace

TEST(FetchFaultSweep, EveryFileCallOfTheRunFailingInTurn) {
  std::map<std::string, int> all;
  for (int n = 1; n <= Articles; ++n) all[Id(n)] = 1;

  // One spool directory for every run, made anew: the faults are aimed by name.
  ScratchDir dir;
  const std::string spool = dir / "spool";
  MakeDirectory(spool);
  std::vector<OsCallRecord> trace;
  ClearOsFaults();
  TraceOsCalls(&trace);
  Fetched clean = FetchOnce(spool);
  TraceOsCalls(nullptr);
  ASSERT_EQ(clean.ExitCode, 0) << clean.Err;
  ASSERT_EQ(Counts(spool), all);
  const std::vector<OsCallRecord> calls = FileCallsOf(trace);
  ASSERT_GT(calls.size(), 10u);
  const bool print_table = std::getenv("ZT_FAULT_TABLE") != nullptr;

  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1) + " of " + std::to_string(calls.size()) + ": " + CallText(calls[i]));
    fs::remove_all(spool);
    MakeDirectory(spool);
    std::vector<OsCallRecord> faulted_trace;
    AddOsFault(FaultOnCall(calls, i));
    TraceOsCalls(&faulted_trace);
    Fetched faulted = FetchOnce(spool);
    TraceOsCalls(nullptr);
    ClearOsFaults();
    std::vector<OsCallRecord> faulted_calls = FileCallsOf(faulted_trace);
    ASSERT_GT(faulted_calls.size(), i);
    EXPECT_EQ(CallText(faulted_calls[i]), CallText(calls[i])) << "the run met the same call";

    if (print_table)
      std::printf("%2zu %-50s exit %d %s", i + 1, CallText(calls[i]).substr(0, 50).c_str(), faulted.ExitCode,
                  faulted.Err.empty() ? "\n" : faulted.Err.c_str());
    // Its users read the system's reasons, never the converter's DOS codes.
    EXPECT_EQ(faulted.Err.find("DOS error"), std::string::npos) << faulted.Err;
    EXPECT_EQ(faulted.Err.find("Runtime error"), std::string::npos) << faulted.Err;
    if (faulted.ExitCode != 0) {
      EXPECT_NE(faulted.Err.find(calls[i].Name), std::string::npos) << "the failure names the file:\n" << faulted.Err;
    }
    EXPECT_EQ(TemporariesIn(spool), std::vector<std::string>{}) << faulted.Err;
    for (const auto& [id, count] : Counts(spool)) EXPECT_EQ(count, 1) << id << " twice in the spool";

    Fetched next = FetchOnce(spool);
    EXPECT_EQ(next.ExitCode, 0) << next.Err;
    EXPECT_EQ(Counts(spool), all) << "after the next clean run, every article once";
    EXPECT_EQ(TemporariesIn(spool), std::vector<std::string>{});
  }
}
