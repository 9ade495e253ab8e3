// A round ended by a signal while one of its programs runs: the signal is
// passed on, the round waits, and nothing it started is left holding the
// spool's lock. The real qwkfetch against a server that never answers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fake_nntp_server.h"
#include "support/lock_probe.h"
#include "support/round_fixture.h"
#include "support/scratch.h"
#include "support/wait_for.h"

namespace fs = std::filesystem;

namespace {

// qwksync HOMEBBS started from the tree's root with the ending signals at
// their default actions, its output into log.
pid_t StartRound(const RoundTree& t, const std::string& log) {
  std::string program = t.Bin + "/qwksync";
  pid_t pid = ::fork();
  if (pid == 0) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::chdir(t.Root.Path.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(program.c_str(), program.c_str(), "HOMEBBS", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The pid of a child of parent whose name is name; 0 when there is none.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
    std::string pid = e.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string comm = line.substr(open + 1, close - open - 1);
    long ppid = std::strtol(line.c_str() + close + 4, nullptr, 10);
    if (comm == name && ppid == parent) return static_cast<pid_t>(std::stol(pid));
  }
  return 0;
}

bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

TEST(RoundPrograms, EndingSignalReachesTheFetchAndTheRoundWaitsForIt) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    RoundTree t(QWKFETCH_BINARY);
    std::atomic<bool> connected = false;
    FakeNntpServer server;
    // Connected, then silent: qwkfetch waits for the greeting with the
    // spool's lock held, until the connection closes.
    StartFakeServer(server, [&](FakeSession& session) {
      connected = true;
      FakeReadLine(session);
    });
    std::ofstream(t.Bin + "/HOMEBBS.NNTP") << "server = 127.0.0.1\nport = " << server.Port << "\ntls = off\n";
    ScratchDir logs;
    pid_t round = StartRound(t, logs / "round.log");
    ASSERT_GT(round, 0);
    pid_t fetch = 0;
    ASSERT_TRUE(WaitFor([&] { return connected && (fetch = ChildNamed(round, "qwkfetch")) != 0; }, 30000))
        << "qwkfetch never reached the server";
    ASSERT_FALSE(FlockFree(t.Spool + "/.lock")) << "the fetch runs under the spool's lock";

    ::kill(round, sig);
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(round, &status, WNOHANG) == round; }, 20000))
        << "the round did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << "status " << status;
    EXPECT_TRUE(Gone(fetch)) << "qwkfetch outlived the round";
    EXPECT_TRUE(FlockFree(t.Spool + "/.lock"));
    if (!Gone(fetch)) ::kill(fetch, SIGKILL);
    FakeServerJoin(server);
  }
}
