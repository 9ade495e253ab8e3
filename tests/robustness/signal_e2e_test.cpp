// SIGINT and SIGTERM in the middle of a long conversion, in plain mode and
// in a real 80x25 terminal: the run ends with 128 plus the signal's number,
// the terminal is given back, and the spool is as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/scratch.h"
#include "support/spool_fingerprint.h"
#include "support/tmux.h"
#include "support/wait_for.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// A program directory whose spool takes a while to read: real articles
// first, then a large sparse file (nothing in it ends a header, so it adds
// no message and costs no disk). Its holes can be read at some 16 GB/s, so
// 1.5 GiB leaves the signals sent 150 ms into the run some 0.2 s to spare.
struct LongRun {
  ScratchDir Root;
  std::string Dir = Root.Path;

  LongRun() {
    fs::copy_file(ZT_BINARY, Dir + "/zt");
    std::string config = "Hub\r\nCity\r\n555\r\nHOMEBBS\r\nJane Reader\r\n" + Dir + "/spool/\r\n" + Dir +
                         "/work/\r\n" + Dir + "/qwk/\r\nr\r\nr\r\n" + Dir + "/archiver\r\nr\r\n";
    WriteFileBytes(Dir + "/HOMEBBS.CFG", config);
    WriteExecutable(Dir + "/archiver", "#!/bin/sh\n: > \"$1\"\n");
    MakeDirectory(Dir + "/work");
    MakeDirectory(Dir + "/qwk");
    std::string articles;
    for (int i = 0; i < 300; ++i)
      articles += "From a@b Mon Jun  5 10:00:00 1995\nFrom: a" + std::to_string(i) +
                  "@site.example\nNewsgroups: comp.group" + std::to_string(i % 7) + "\nSubject: Article " +
                  std::to_string(i) + "\nDate: 5 Jun 1995 10:00\n\nThe body of the article.\n";
    WriteFileBytes(Dir + "/spool/aa-articles", articles);
    std::ofstream(Dir + "/spool/zz-long").close();
    fs::resize_file(Dir + "/spool/zz-long", 1536ull << 20);
  }
  std::string Spool() const { return Dir + "/spool"; }
  bool Converting() const { return fs::exists(Dir + "/work/MESSAGES.DAT"); }
};

class SignalDuringConversion : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringConversion, PlainModeEndsWith128PlusTheSignal) {
  const int sig = GetParam();
  LongRun run;
  std::map<std::string, SpoolFingerprint> before = FingerprintFiles(run.Spool());

  std::string zt = run.Dir + "/zt";
  std::vector<char*> argv{zt.data(), const_cast<char*>("HOMEBBS"), const_cast<char*>("/IN"),
                          const_cast<char*>("/INDEX"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string out = run.Dir + "/out.txt";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, zt.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  bool converting = WaitFor([&] { return run.Converting(); }, 10000);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ::kill(pid, sig);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(converting) << "the conversion did not start";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the program";
  EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
  EXPECT_FALSE(fs::exists(run.Dir + "/qwk/HOMEBBS.QWK")) << "the run went on after the signal";
  EXPECT_TRUE(FingerprintFiles(run.Spool()) == before) << "the spool changed";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringConversion, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

struct TerminalConversion : ::testing::Test {
  TmuxSession Session;
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed: the terminal tests need it";
  }
  void TearDown() override { StopTmux(Session); }
  // Runs zt in bash in the terminal (bash goes on after a child that ended
  // on its own, even on Ctrl-C); notes the modes before and after and the
  // exit code, then idles so the picture stays. With background, the pid
  // is noted (a background job ignores SIGINT, so that is for SIGTERM).
  // The script stands in double quotes of sh -c: "$" is escaped so that
  // bash, not sh, expands it.
  void Start(const std::string& dir, const std::string& args, bool background) {
    std::string run = background ? "./zt " + args + " < /dev/tty & echo \\$! > pid; wait \\$!" : "./zt " + args;
    std::string script = "cd '" + dir + "' && stty -g > before; " + run + "; echo \\$? > rc; stty -g > after; exec sleep 600";
    ASSERT_TRUE(StartTmux(Session, "exec bash -c \"" + script + "\""));
  }
  void ExpectTerminalGivenBack(const std::string& dir) {
    EXPECT_TRUE(WaitFor([&] { return !ReadTrimmed(dir + "/after").empty(); }, 5000));
    EXPECT_EQ(ReadTrimmed(dir + "/after"), ReadTrimmed(dir + "/before")) << "terminal modes not restored";
    EXPECT_EQ(TmuxFormat(Session, "#{cursor_flag}"), "1") << "cursor left hidden";
    EXPECT_EQ(TmuxFormat(Session, "#{alternate_on}"), "0");
  }
};

TEST_F(TerminalConversion, CtrlCAndSigtermEndTheRunAndGiveTheTerminalBack) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig == SIGINT ? "Ctrl-C" : "SIGTERM");
    LongRun run;
    std::map<std::string, SpoolFingerprint> before = FingerprintFiles(run.Spool());
    Start(run.Dir, "HOMEBBS /IN /INDEX", sig == SIGTERM);
    // The picture of a busy run may lag behind it, so the work file tells
    // that the conversion is under way.
    ASSERT_TRUE(WaitFor([&] { return run.Converting(); }, 15000)) << "the conversion did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (sig == SIGINT) {
      SendKeysTmux(Session, {"C-c"});
    } else {
      ASSERT_TRUE(WaitFor([&] { return !ReadTrimmed(run.Dir + "/pid").empty(); }, 2000));
      ASSERT_EQ(::kill(std::atoi(ReadTrimmed(run.Dir + "/pid").c_str()), SIGTERM), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return !ReadTrimmed(run.Dir + "/rc").empty(); }, 15000)) << "zt did not end";
    EXPECT_EQ(ReadTrimmed(run.Dir + "/rc"), std::to_string(128 + sig));
    ExpectTerminalGivenBack(run.Dir);
    EXPECT_TRUE(CaptureTmux(Session).Contains("Messages Processed: ")) << "the last picture stays";
    EXPECT_FALSE(fs::exists(run.Dir + "/qwk/HOMEBBS.QWK"));
    EXPECT_TRUE(FingerprintFiles(run.Spool()) == before) << "the spool changed";
    StopTmux(Session);
  }
}

}  // namespace
