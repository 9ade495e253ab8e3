// The built program as cron runs it, with qwkzip as the archiver:
// runs stopped by a signal in each phase, runs started together, and
// signals while the archiver works. Whatever happened before, the next
// normal run makes the packet a clean run makes, and the output directory
// holds that packet and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/lock_probe.h"
#include "support/scratch.h"
#include "support/shell_run.h"
#include "support/synthetic_spool.h"
#include "support/wait_for.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string QwkZip = ZT_QWKZIP_BINARY;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

bool AnyIndexIn(const std::string& dir) {
  for (const std::string& name : Names(dir))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".NDX") return true;
  return false;
}

// A program directory: zt and its configuration, a spool of about 6 MB, the
// work and output directories, and an archiver that marks that it runs,
// waits as long as the file "delay" says, then is qwkzip.
struct Installation {
  ScratchDir Root;
  std::string Dir = Root.Path;
  std::string Work = Dir + "/work/", Output = Dir + "/qwk/", Packet = Output + "HOMEBBS.QWK";

  Installation() {
    fs::copy_file(ZT_BINARY, Dir + "/zt");
    WriteFileBytes(Dir + "/HOMEBBS.CFG", "Hub\nCity\n555\nHOMEBBS\n" + std::string(SyntheticUserName) + "\n" + Dir +
                                             "/spool/\n" + Work + "\n" + Output + "\nr\nr\n" + Dir + "/archiver\nr\n");
    WriteExecutable(Dir + "/archiver", "#!/bin/sh\n: > '" + Dir + "/archiving'\nsleep \"$(cat '" + Dir +
                                           "/delay')\"\nexec " + ShellQuote(QwkZip) + " \"$@\"\n");
    SetArchiverDelay("0");
    MakeDirectory(Dir + "/spool");
    MakeDirectory(Work);
    MakeDirectory(Output);
    SyntheticSpoolOptions options;
    options.Articles = 3000;
    options.PerFile = 750;
    WriteSyntheticSpool(Dir + "/spool", options);
  }
  void SetArchiverDelay(const std::string& seconds) const { WriteFileBytes(Dir + "/delay", seconds + "\n"); }
  bool Archiving() const { return fs::exists(Dir + "/archiving"); }

  pid_t Start(const std::string& log) const {
    fs::remove(Dir + "/archiving");
    std::string zt = Dir + "/zt";
    std::vector<char*> argv{zt.data(), const_cast<char*>("HOMEBBS"), const_cast<char*>("/IN"),
                            const_cast<char*>("/INDEX"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, zt.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }
  // The exit code, or 128 plus the signal that ended it.
  static int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int RunNormally() const {
    pid_t pid = Start(Dir + "/normal.log");
    return pid < 0 ? -1 : Wait(pid);
  }
  // An archiver left running by a run killed outright holds the lock until
  // it ends.
  bool WorkDirectoryFree(int deadline_ms) const {
    return WaitFor([&] { return FlockFree(Work); }, deadline_ms);
  }
  // The packet's files, CONTROL.DAT without its date line.
  std::map<std::string, std::string> PacketFiles() const {
    ScratchDir out;
    EXPECT_EQ(RunShell("unzip -q -o " + ShellQuote(Packet) + " -d " + ShellQuote(out.Path)).ExitCode, 0);
    std::map<std::string, std::string> files;
    for (const std::string& name : Names(out.Path)) files[name] = ReadFileBytes(out / name);
    std::string& control = files["CONTROL.DAT"];
    std::size_t at = 0;
    for (int line = 1; line < 6 && at != std::string::npos; ++line) at = control.find('\n', at) + 1;
    std::size_t end = control.find('\n', at);
    if (at != std::string::npos && end != std::string::npos) control.replace(at, end - at, "(date line)");
    return files;
  }
};

// Polls without the 20 ms step of WaitFor: the phases of a small run last
// tens of milliseconds.
bool WaitClosely(const std::function<bool()>& holds, int deadline_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return holds();
}

}  // namespace

TEST(UnattendedRunsE2E, AStopInAnyPhaseNeverSpoilsTheNextPacket) {
  Installation zt;
  ASSERT_EQ(zt.RunNormally(), 0) << ReadFileBytes(zt.Dir + "/normal.log");
  const std::map<std::string, std::string> clean = zt.PacketFiles();
  ASSERT_TRUE(clean.count("MESSAGES.DAT") && clean.count("PERSONAL.NDX")) << "the packet lacks its files";
  ASSERT_GT(clean.at("MESSAGES.DAT").size(), 4u << 20);

  struct Phase {
    const char* Name;
    std::function<bool()> Reached;
  } phases[] = {
      {"conversion", [&] { return fs::exists(zt.Work + "MESSAGES.DAT"); }},
      {"CONTROL.DAT", [&] { return fs::exists(zt.Work + "CONTROL.DAT"); }},
      {"index pass", [&] { return AnyIndexIn(zt.Work); }},
      {"archiver", [&] { return zt.Archiving(); }},
  };
  std::map<std::string, int> stopped;  // runs that the signal ended, by phase
  for (int sig : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
    for (const Phase& phase : phases) {
      std::string where = std::string(phase.Name) + ", signal " + std::to_string(sig);
      SCOPED_TRACE(where);
      zt.SetArchiverDelay("0.3");
      pid_t pid = zt.Start(zt.Dir + "/stopped.log");
      ASSERT_GT(pid, 0);
      bool reached = WaitClosely(phase.Reached, 20000);
      ::kill(pid, sig);
      int code = Installation::Wait(pid);
      ASSERT_TRUE(reached) << "the phase was not seen";
      // A run that reached its end before the signal landed is no fault;
      // one that took the signal ends with 128 plus it.
      EXPECT_TRUE(code == 128 + sig || code == 0) << code << "\n" << ReadFileBytes(zt.Dir + "/stopped.log");
      if (code == 128 + sig) ++stopped[phase.Name];
      ASSERT_TRUE(zt.WorkDirectoryFree(20000)) << "the lock was not given back";
      std::set<std::string> output = Names(zt.Output);
      EXPECT_TRUE(output.empty() || output == std::set<std::string>{"HOMEBBS.QWK"})
          << "after the stop: " << ::testing::PrintToString(output);

      zt.SetArchiverDelay("0");
      EXPECT_EQ(zt.RunNormally(), 0) << ReadFileBytes(zt.Dir + "/normal.log");
      EXPECT_EQ(Names(zt.Output), std::set<std::string>{"HOMEBBS.QWK"});
      EXPECT_EQ(Names(zt.Work), std::set<std::string>{});
      std::map<std::string, std::string> packet = zt.PacketFiles();
      EXPECT_EQ(packet.size(), clean.size());
      for (const auto& [name, bytes] : clean) EXPECT_TRUE(packet[name] == bytes) << name << " differs from the clean run's";
    }
  }
  // The conversion and the archiver last long enough to be stopped in by
  // every signal; the short phases between them at least sometimes.
  EXPECT_EQ(stopped["conversion"], 4);
  EXPECT_EQ(stopped["archiver"], 4);
  for (const auto& [phase, count] : stopped) std::printf("stopped in %s: %d of 4\n", phase.c_str(), count);
}

// Two runs started together: one makes the packet, the other is turned away
// at once and changes nothing.
TEST(UnattendedRunsE2E, OfTwoRunsStartedTogetherExactlyOneRuns) {
  Installation zt;
  ASSERT_EQ(zt.RunNormally(), 0);
  const std::map<std::string, std::string> clean = zt.PacketFiles();
  zt.SetArchiverDelay("0.2");
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t first = zt.Start(zt.Dir + "/first.log");
    pid_t second = zt.Start(zt.Dir + "/second.log");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    auto started = std::chrono::steady_clock::now();
    int second_code = Installation::Wait(second);
    auto second_took = std::chrono::steady_clock::now() - started;
    int first_code = Installation::Wait(first);
    std::string logs[2] = {ReadFileBytes(zt.Dir + "/first.log"), ReadFileBytes(zt.Dir + "/second.log")};
    int codes[2] = {first_code, second_code};
    int ran = (codes[0] == 0) + (codes[1] == 0);
    EXPECT_EQ(ran, 1) << logs[0] << logs[1];
    for (int i = 0; i < 2; ++i) {
      if (codes[i] == 0) continue;
      EXPECT_EQ(codes[i], 1);
      EXPECT_NE(logs[i].find("Another run is using the work directory: " + zt.Work), std::string::npos) << logs[i];
    }
    if (second_code != 0) {
      EXPECT_LT(second_took, std::chrono::milliseconds(2000)) << "the second run must not wait";
    }
    EXPECT_EQ(Names(zt.Output), std::set<std::string>{"HOMEBBS.QWK"});
    std::map<std::string, std::string> packet = zt.PacketFiles();
    for (const auto& [name, bytes] : clean) EXPECT_TRUE(packet[name] == bytes) << name;
  }
}

// A signal while the archiver works goes on to it: ZT waits for it and then
// ends with 128 plus the signal; the output directory holds the old packet,
// whole, and no temporary file of qwkzip.
TEST(UnattendedRunsE2E, ASignalDuringTheArchiverReachesItAndLeavesTheOldPacket) {
  Installation zt;
  ASSERT_EQ(zt.RunNormally(), 0);
  const std::string old_packet = ReadFileBytes(zt.Packet);
  // qwkzip on one thread at level 9 with a large file added to the work
  // files, so that it takes seconds; the archiver notes its pid.
  std::string words[] = {"orbit ", "orbital ", "orbiter ", "shuttle ", "\r\n"};
  std::string big;
  for (unsigned i = 0; big.size() < (48u << 20); i = i * 1103515245u + 12345u) big += words[(i >> 16) % 5];
  WriteFileBytes(zt.Dir + "/BIG.DAT", big);
  WriteExecutable(zt.Dir + "/archiver", "#!/bin/sh\necho $$ > '" + zt.Dir + "/qwkzip.pid'\ncp '" + zt.Dir +
                                            "/BIG.DAT' '" + zt.Work + "'\nZT_ZIP_THREADS=1 ZT_ZIP_LEVEL=9 exec " +
                                            ShellQuote(QwkZip) + " \"$@\"\n");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    fs::remove(zt.Dir + "/qwkzip.pid");
    std::string zt_path = zt.Dir + "/zt";
    std::vector<char*> argv{zt_path.data(), const_cast<char*>("HOMEBBS"), const_cast<char*>("/IN"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string log = zt.Dir + "/signal.log";
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, zt_path.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    ASSERT_TRUE(WaitFor([&] { return !ReadTrimmed(zt.Dir + "/qwkzip.pid").empty(); }, 20000)) << ReadFileBytes(log);
    pid_t qwkzip = static_cast<pid_t>(std::stol(ReadTrimmed(zt.Dir + "/qwkzip.pid")));
    EXPECT_TRUE(WaitFor([&] { return Names(zt.Output).size() > 1; }, 10000))
        << "qwkzip's temporary file is there while it works";
    auto sent = std::chrono::steady_clock::now();
    ::kill(pid, sig);
    EXPECT_EQ(Installation::Wait(pid), 128 + sig) << ReadFileBytes(log);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10)) << "qwkzip was not cut short";
    EXPECT_TRUE(WaitFor([&] { return ::kill(qwkzip, 0) != 0; }, 5000)) << "qwkzip still runs";
    EXPECT_EQ(Names(zt.Output), std::set<std::string>{"HOMEBBS.QWK"});
    EXPECT_EQ(ReadFileBytes(zt.Packet), old_packet);
  }
}
