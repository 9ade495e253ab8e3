// A whole `qwkpost CONFIG` of three articles once for every file call it
// makes (the settings, the lock, the listing, each article, the record of
// what was posted, the removals), with that call failing: the run fails
// naming the file, or goes on where the failure costs nothing; either way
// every article is still there or on the server once, nothing temporary is
// left, and the next clean run leaves each article on the server once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "post/post_run.h"
#include "setup/run_values.h"
#include "support/file_sweep.h"
#include "support/post_news_server.h"
#include "support/post_site.h"

namespace fs = std::filesystem;

namespace {
constexpr int Articles = 3;

std::string Id(int n) { return "<p" + std::to_string(n) + "@zt.home.arpa>"; }
std::string FileOf(const PostSite& site, int n) { return site.News + "/" + std::to_string(n) + ".art"; }

struct Posted {
  int ExitCode = 0;
  std::string Err;
};

// qwkpost CONFIG inside the test process, as its main runs it.
Posted PostOnce(const PostSite& site) {
  Posted posted;
  RunValues.PlainFileFailures = true;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    std::string error;
    PostPlan plan = PlanForConfig(site.Config, error);
    if (!error.empty()) {
      posted.ExitCode = 2;
      posted.Err = error + "\n";
    } else {
      posted.ExitCode = PostReplies(plan).Failed ? 1 : 0;
    }
  } catch (const RunEnded& end) {
    // What the main shows of it.
    posted.ExitCode = end.ExitCode;
    if (!end.Unshown.empty()) posted.Err = end.Unshown + "\n";
  }
  posted.Err += testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  RunValues.PlainFileFailures = false;
  return posted;
}

// The site's settings name this server's port; the file is rewritten in
// place, so that every run names the same files.
void ServeSite(const PostSite& site, int port) {
  WriteFileBytes(site.Root / "zt/HOMEBBS.NNTP",
                 "server = 127.0.0.1\nport = " + std::to_string(port) + "\ntls = off\ntimeout = 5\n");
}

void WriteArticles(const PostSite& site) {
  fs::remove_all(site.News);
  MakeDirectory(site.News);
  for (int n = 1; n <= Articles; ++n)
    WriteFileBytes(FileOf(site, n), PostSiteArticle("s" + std::to_string(n), "Message-ID: " + Id(n) + "\n"));
}

// Names in the news directory other than the articles and the lock.
std::vector<std::string> LeftOver(const PostSite& site) {
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(site.News)) {
    std::string name = e.path().filename().string();
    if (name == ".qwkpost.lock" || name == ".qwkpost.posted" || e.is_directory()) continue;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".art") == 0 && e.path().parent_path() == site.News)
      continue;
    left.push_back(fs::relative(e.path(), site.News).string());
  }
  return left;
}

}  // namespace

TEST(PostFaultSweep, EveryFileCallOfTheRunFailingInTurn) {
  PostSite site(9);
  const bool print_table = std::getenv("ZT_FAULT_TABLE") != nullptr;
  std::vector<OsCallRecord> calls;
  {
    WriteArticles(site);
    FakeNntpServer server;
    PostServerLog log;
    StartPostServer(server, {}, log);
    ServeSite(site, server.Port);
    std::vector<OsCallRecord> trace;
    ClearOsFaults();
    TraceOsCalls(&trace);
    Posted clean = PostOnce(site);
    TraceOsCalls(nullptr);
    ReleaseFakeServer(server);
    ASSERT_EQ(clean.ExitCode, 0) << clean.Err;
    for (int n = 1; n <= Articles; ++n) ASSERT_EQ(log.Copies[Id(n)], 1) << Id(n);
    calls = FileCallsOf(trace);
  }
  ASSERT_GT(calls.size(), 15u);

  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1) + " of " + std::to_string(calls.size()) + ": " + CallText(calls[i]));
    WriteArticles(site);
    fs::remove(site.News + "/.qwkpost.posted");
    FakeNntpServer server;
    PostServerLog log;
    StartPostServer(server, {}, log, 2);
    ServeSite(site, server.Port);
    std::vector<OsCallRecord> trace;
    AddOsFault(FaultOnCall(calls, i));
    TraceOsCalls(&trace);
    Posted faulted = PostOnce(site);
    TraceOsCalls(nullptr);
    ClearOsFaults();
    std::vector<OsCallRecord> faulted_calls = FileCallsOf(trace);
    ASSERT_GT(faulted_calls.size(), i);
    EXPECT_EQ(CallText(faulted_calls[i]), CallText(calls[i])) << "the run met the same call";
    if (print_table) {
      std::string name = calls[i].Name.substr(site.Root.Path.size());
      std::printf("%2zu %-8s %-34s exit %d %s", i + 1, OsOpVerb(calls[i].Op), name.c_str(), faulted.ExitCode,
                  faulted.Err.empty() ? "\n" : faulted.Err.c_str());
    }

    // Its users read the system's reasons, never the converter's DOS codes.
    EXPECT_EQ(faulted.Err.find("DOS error"), std::string::npos) << faulted.Err;
    EXPECT_EQ(faulted.Err.find("Runtime error"), std::string::npos) << faulted.Err;
    if (faulted.ExitCode != 0) {
      EXPECT_NE(faulted.Err.find(calls[i].Name), std::string::npos) << "the failure names the file:\n" << faulted.Err;
    }
    // Each article is still there, or on the server once (and then gone,
    // or kept with the record saying it went).
    for (int n = 1; n <= Articles; ++n) {
      EXPECT_LE(log.Copies[Id(n)], 1) << Id(n);
      if (log.Copies[Id(n)] == 0) {
        EXPECT_TRUE(PathExists(FileOf(site, n))) << Id(n) << " neither posted nor kept";
      }
    }
    EXPECT_EQ(LeftOver(site), std::vector<std::string>{}) << faulted.Err;

    Posted next = PostOnce(site);
    ReleaseFakeServer(server);
    EXPECT_EQ(next.ExitCode, 0) << next.Err;
    for (int n = 1; n <= Articles; ++n) {
      EXPECT_EQ(log.Copies[Id(n)], 1) << Id(n) << " after the next clean run";
      EXPECT_FALSE(PathExists(FileOf(site, n)));
    }
    EXPECT_EQ(LeftOver(site), std::vector<std::string>{});
  }
}
