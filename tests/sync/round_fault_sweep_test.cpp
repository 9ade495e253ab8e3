// A whole qwksync round (the fetch bringing one spool file of three
// articles, the packing, the delivery, the spool's clean-up) inside the test
// process once for each of a spread of the round's own file calls, with that
// call failing: the round fails naming the file, or goes on where the
// failure costs nothing; either way no article is lost or in two packets,
// and the next clean round finishes what is left, with each article in one
// packet, the spool emptied and nothing of the round's own left.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "os/environment.h"
#include "setup/run_values.h"
#include "support/file_sweep.h"
#include "support/round_fixture.h"
#include "support/run_state_reset.h"
#include "sync/round.h"

namespace fs = std::filesystem;

namespace {
constexpr int Articles = 3;

struct RoundRun {
  int ExitCode = 0;
  std::string Said;  // standard output and error
};

// `qwksync HOMEBBS` as its main runs it, with the programs of the tree's
// bin directory beside it and the tree's HOME. The process-wide values are
// the caller's to reset first (ResetRunState, which clears the faults too).
RoundRun RoundInProcess(const RoundTree& t) {
  RoundRun run;
  const char* home = std::getenv("HOME");
  const std::string saved_home = home ? home : "";
  ::setenv("HOME", t.Home.c_str(), 1);
  OverrideOwnProgramPath(t.Bin + "/qwksync");
  RunValues.PlainFileFailures = true;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    run.ExitCode = ::RunRound(t.Config, t.Config);
  } catch (const RunEnded& end) {
    // What the main shows of it.
    run.ExitCode = end.ExitCode;
    if (!end.Unshown.empty()) run.Said = end.Unshown + "\n";
  }
  run.Said += testing::internal::GetCapturedStdout();
  run.Said += testing::internal::GetCapturedStderr();
  ResetRunState();
  OverrideOwnProgramPath("");
  ::setenv("HOME", saved_home.c_str(), 1);
  return run;
}

// Message-ID -> in how many packets of the output directory.
std::map<std::string, int> Packed(const RoundTree& t) {
  std::map<std::string, int> packed;
  for (const std::string& packet : PacketsIn(t))
    for (const std::string& id : PacketMessageIds(packet)) ++packed[id];
  return packed;
}

// Message-ID -> in how many spool files.
std::map<std::string, int> Spooled(const RoundTree& t) {
  std::map<std::string, int> spooled;
  for (const auto& e : fs::directory_iterator(t.Spool)) {
    if (e.path().filename().string()[0] == '.') continue;
    std::string text = ReadFileBytes(e.path().string());
    for (int k = 1; k <= Articles; ++k)
      if (text.find("<a." + std::to_string(k) + "@zt.home.arpa>") != std::string::npos) ++spooled["<a." + std::to_string(k) + "@zt.home.arpa>"];
  }
  return spooled;
}

// What the round keeps of its own between rounds, or leaves by mistake:
// temporary files, the staging directory.
std::vector<std::string> RoundLeftovers(const RoundTree& t) {
  std::vector<std::string> left;
  for (const std::string& dir : {t.Spool, t.Out})
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      if (name == ".qwksync-new" || (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0))
        left.push_back(e.path().string());
    }
  return left;
}

// The lines that tell of a failure, without the steps' own lines (which
// name the files of every step).
std::string FailureLines(const std::string& said) {
  std::string lines;
  for (std::size_t at = 0; at < said.size();) {
    std::size_t end = said.find('\n', at);
    if (end == std::string::npos) end = said.size();
    std::string line = said.substr(at, end - at);
    if (line.find("failed") != std::string::npos || line.find("cannot") != std::string::npos ||
        line.find("Unable") != std::string::npos)
      lines += line + "\n";
    at = end + 1;
  }
  return lines;
}

void Begin(const RoundTree& t) {
  for (const std::string& dir : {t.Spool, t.Out, t.Feed}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  WriteFileBytes(t.Feed + "/0001", SpoolFileOf("a", Articles));
}

}  // namespace

TEST(RoundFaultSweep, TheRoundsOwnFileCallsFailingInTurn) {
  if (RunShell("command -v zip && command -v unzip && command -v flock").ExitCode != 0)
    GTEST_SKIP() << "zip, unzip or flock is not installed";
  RoundTree t;
  std::map<std::string, int> once;
  for (int k = 1; k <= Articles; ++k) once["<a." + std::to_string(k) + "@zt.home.arpa>"] = 1;
  const bool print_table = std::getenv("ZT_FAULT_TABLE") != nullptr;

  Begin(t);
  std::vector<OsCallRecord> trace;
  ResetRunState();
  TraceOsCalls(&trace);
  RoundRun clean = RoundInProcess(t);
  TraceOsCalls(nullptr);
  ASSERT_EQ(clean.ExitCode, 0) << clean.Said;
  ASSERT_EQ(Packed(t), once);
  const std::vector<OsCallRecord> calls = FileCallsOf(trace);
  ASSERT_GT(calls.size(), 20u);

  for (std::size_t i : SpreadOf(calls.size(), 40)) {
    SCOPED_TRACE("call " + std::to_string(i + 1) + " of " + std::to_string(calls.size()) + ": " + CallText(calls[i]));
    Begin(t);
    std::vector<OsCallRecord> faulted_trace;
    ResetRunState();
    AddOsFault(FaultOnCall(calls, i));
    TraceOsCalls(&faulted_trace);
    RoundRun faulted = RoundInProcess(t);
    TraceOsCalls(nullptr);
    ClearOsFaults();
    std::vector<OsCallRecord> faulted_calls = FileCallsOf(faulted_trace);
    ASSERT_GT(faulted_calls.size(), i);
    EXPECT_EQ(CallText(faulted_calls[i]), CallText(calls[i])) << "the round met the same call";
    if (print_table) {
      std::string name = calls[i].Name.substr(t.Root.Path.size());
      std::printf("%2zu %-8s %-34s exit %d\n%s", i + 1, OsOpVerb(calls[i].Op), name.c_str(), faulted.ExitCode,
                  FailureLines(faulted.Said).c_str());
    }

    EXPECT_EQ(faulted.Said.find("DOS error"), std::string::npos) << faulted.Said;
    EXPECT_EQ(faulted.Said.find("Runtime error"), std::string::npos) << faulted.Said;
    if (faulted.ExitCode != 0) {
      EXPECT_NE(FailureLines(faulted.Said).find(calls[i].Name), std::string::npos)
          << "the failure names the file:\n" << faulted.Said;
    }
    // Every article in a packet once, or still in the spool (or the feed,
    // when the fetch did not run).
    std::map<std::string, int> packed = Packed(t), spooled = Spooled(t);
    for (const auto& [id, n] : once) {
      EXPECT_LE(packed[id], 1) << id << " in two packets";
      if (packed[id] == 0) {
        EXPECT_TRUE(spooled[id] == 1 || fs::exists(t.Feed + "/0001")) << id << " lost";
      }
    }

    ResetRunState();
    RoundRun next = RoundInProcess(t);
    EXPECT_EQ(next.ExitCode, 0) << next.Said;
    EXPECT_EQ(Packed(t), once) << "after the next clean round, every article in one packet";
    EXPECT_EQ(Spooled(t), (std::map<std::string, int>{}));
    EXPECT_EQ(RoundLeftovers(t), std::vector<std::string>{});
  }
}
