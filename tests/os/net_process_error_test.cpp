// The failures of sockets, name lookups and started programs as OsError:
// the one text each reads as, what the real calls report, and that the
// fault seam reaches every one of those calls by its kind and name.
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "os/child_process.h"
#include "os/fault_seam.h"
#include "os/name_lookup.h"
#include "os/net_socket.h"
#include "os/process_start.h"
#include "support/background_process.h"
#include "support/scratch.h"

namespace {

TEST(NetProcessErrorText, OneTextForEachFailure) {
  struct Case {
    OsError Error;
    const char* Text;
  } cases[] = {
      {{ECONNREFUSED, OsOp::Connect, "news.example.net:563"},
       "cannot connect to news.example.net:563: connection refused"},
      {{ETIMEDOUT, OsOp::Connect, "[::1]:119"}, "cannot connect to [::1]:119: timed out"},
      {{ENETUNREACH, OsOp::Connect, "10.0.0.1:119"}, "cannot connect to 10.0.0.1:119: network is unreachable"},
      {{ECONNRESET, OsOp::Receive, "news:119"}, "cannot receive from news:119: connection reset by peer"},
      {{EPIPE, OsOp::Send, "news:119"}, "cannot send to news:119: broken pipe"},
      // The resolver's own codes have no errno and keep its words.
      {{EAI_NONAME, OsOp::Resolve, "news.invalid"}, "cannot look up news.invalid: name or service not known"},
      {{EAI_AGAIN, OsOp::Resolve, "news"}, "cannot look up news: temporary failure in name resolution"},
      {{ETIMEDOUT, OsOp::Resolve, "slow.example"}, "cannot look up slow.example: timed out"},
      {{ENOENT, OsOp::Start, "/opt/bin/qwkfetch"}, "cannot start /opt/bin/qwkfetch: no such file or directory"},
      {{EACCES, OsOp::Start, "inews"}, "cannot start inews: permission denied"},
      {{ENOEXEC, OsOp::Start, "zt"}, "cannot start zt: exec format error"},
      {{ECHILD, OsOp::Wait, "zt"}, "cannot wait for zt: no child processes"},
  };
  for (const Case& c : cases) EXPECT_EQ(OsErrorText(c.Error), c.Text) << c.Text;
}

class NetProcessFailures : public ::testing::Test {
 protected:
  void SetUp() override { ClearOsFaults(); }
  void TearDown() override { ClearOsFaults(); }
};

TEST_F(NetProcessFailures, ConnectNamesThePeer) {
  int port = FreeLoopbackPort();  // nothing listens on it
  NetConnectResult refused = NetConnect("127.0.0.1", port, 5000);
  EXPECT_EQ(refused.Socket, -1);
  EXPECT_EQ(OsErrorText(refused.Error), "cannot connect to 127.0.0.1:" + std::to_string(port) + ": connection refused");
  NetConnectResult v6 = NetConnect("::1", port, 5000);
  EXPECT_EQ(v6.Socket, -1);
  if (v6.Error.Operation == OsOp::Connect) {  // a machine without IPv6 fails the lookup
    EXPECT_EQ(v6.Error.Path, "[::1]:" + std::to_string(port));
  }
}

TEST_F(NetProcessFailures, LookupFailureIsAResolveOfTheHost) {
  NetConnectResult r = NetConnect("no-such-host.invalid", 119, 5000);
  EXPECT_EQ(r.Socket, -1);
  EXPECT_EQ(r.Error.Operation, OsOp::Resolve);
  EXPECT_EQ(r.Error.Path, "no-such-host.invalid");
  // Without a resolver it is EAI_AGAIN, with one EAI_NONAME: either way
  // the resolver's words, not an errno's.
  EXPECT_EQ(OsErrorText(r.Error).rfind("cannot look up no-such-host.invalid: ", 0), 0u) << OsErrorText(r.Error);
  EXPECT_NE(OsErrorReason(r.Error), "");
}

// A listener on 127.0.0.1 and one accepted connection to it.
struct LoopbackPair {
  int Listener = -1, Client = -1, Server = -1;
  std::string Peer;
  LoopbackPair() {
    Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(Listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(Listener, 1) != 0 ||
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    int port = ntohs(a.sin_port);
    Peer = NetPeerName("127.0.0.1", port);
    NetConnectResult r = NetConnect("127.0.0.1", port, 5000);
    Client = r.Socket;
    if (Client >= 0) Server = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
  }
  ~LoopbackPair() {
    for (int fd : {Listener, Client, Server})
      if (fd >= 0) ::close(fd);
  }
};

TEST_F(NetProcessFailures, SeamReachesConnectSendAndReceive) {
  int port = FreeLoopbackPort();
  AddOsFault({OsOp::Resolve, false, "", 1, false, EAI_AGAIN});
  NetConnectResult looked = NetConnect("localhost", port, 5000);
  EXPECT_EQ(OsErrorText(looked.Error), "cannot look up localhost: temporary failure in name resolution");
  ClearOsFaults();
  AddOsFault({OsOp::Connect, false, ":" + std::to_string(port), 1, false, ENETUNREACH});
  NetConnectResult connected = NetConnect("127.0.0.1", port, 5000);
  EXPECT_EQ(connected.Socket, -1);
  EXPECT_EQ(OsErrorText(connected.Error),
            "cannot connect to 127.0.0.1:" + std::to_string(port) + ": network is unreachable");
  EXPECT_EQ(OsCallCount(OsOp::Resolve), 1);
  ClearOsFaults();

  LoopbackPair pair;
  ASSERT_GE(pair.Server, 0);
  AddOsFault({OsOp::Send, false, pair.Peer, 2, false, EPIPE});
  AddOsFault({OsOp::Receive, false, pair.Peer, 1, false, ECONNRESET});
  EXPECT_EQ(NetWrite(pair.Client, pair.Peer, "a", 1).Bytes, 1);
  NetIoResult sent = NetWrite(pair.Client, pair.Peer, "b", 1);
  EXPECT_EQ(OsErrorText(sent.Error), "cannot send to " + pair.Peer + ": broken pipe");
  EXPECT_EQ(::send(pair.Server, "x", 1, 0), 1);
  char byte;
  NetIoResult failed = NetRead(pair.Client, pair.Peer, &byte, 1);
  EXPECT_EQ(failed.Bytes, 0);
  EXPECT_EQ(OsErrorText(failed.Error), "cannot receive from " + pair.Peer + ": connection reset by peer");
  // The fault took the place of the call: the byte is still there.
  NetIoResult read = NetRead(pair.Client, pair.Peer, &byte, 1);
  EXPECT_FALSE(read.Error);
  EXPECT_EQ(read.Bytes, 1);
  EXPECT_EQ(OsCallCount(OsOp::Send), 2);
  EXPECT_EQ(OsCallCount(OsOp::Receive), 2);
}

TEST_F(NetProcessFailures, StartAndWaitFailuresNameTheProgram) {
  ScratchDir dir;
  std::string ran = dir / "ran";
  ProcessStart start;
  start.Arguments = {"/bin/sh", "-c", "echo yes > " + ran};

  start.Arguments[0] = dir / "missing";
  EXPECT_EQ(OsErrorText(StartAndWait(start).Failure), "cannot start " + (dir / "missing") + ": no such file or directory");
  start.Arguments[0] = "/bin/sh";

  AddOsFault({OsOp::Start, false, "/bin/sh", 1, false, EAGAIN});
  ProcessEnd unstarted = StartAndWait(start);
  EXPECT_EQ(OsErrorText(unstarted.Failure), "cannot start /bin/sh: resource temporarily unavailable");
  EXPECT_FALSE(std::filesystem::exists(ran)) << "a start that failed ran the program";
  ClearOsFaults();

  // The program ran, but its end is not known: no exit code is made up.
  AddOsFault({OsOp::Wait, false, "/bin/sh", 1, false, ECHILD});
  ProcessEnd unwaited = StartAndWait(start);
  EXPECT_EQ(OsErrorText(unwaited.Failure), "cannot wait for /bin/sh: no child processes");
  EXPECT_EQ(unwaited.ExitCode, -1);
  EXPECT_TRUE(std::filesystem::exists(ran));
  ClearOsFaults();

  // Whoever started us ignoring SIGCHLD does not take the end from us.
  struct sigaction before {};
  ::sigaction(SIGCHLD, nullptr, &before);
  ::signal(SIGCHLD, SIG_IGN);
  start.Arguments = {"/bin/sh", "-c", "exit 3"};
  ProcessEnd ended = StartAndWait(start);
  ::sigaction(SIGCHLD, &before, nullptr);
  EXPECT_FALSE(ended.Failure) << OsErrorText(ended.Failure);
  EXPECT_EQ(ended.ExitCode, 3);

  ChildRun run;
  run.Arguments = {"no-such-program-of-zt"};
  ChildOutcome missing = RunChild(run);
  EXPECT_EQ(ChildEnding(missing), "cannot start no-such-program-of-zt: no such file or directory");
  run.Arguments = {"/bin/sh", "-c", "exit 4"};
  EXPECT_EQ(ChildEnding(RunChild(run)), "exit code 4");
}

}  // namespace
