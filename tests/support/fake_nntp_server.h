#pragma once
// A news server in the test process for the faults a real one will not make
// on request: garbage, a stall, a close in the middle of a block, a 480 at a
// chosen command. It takes one connection on 127.0.0.1 (or on every
// address, to be reached over a non-loopback one) and runs the test's script
// on it in a thread of its own; the script reads the client's lines and
// writes whatever it likes.
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct FakeSession {
  int Socket = -1;
  std::string Buffer;
  std::vector<std::string> Received;  // every line read, without CR LF
  int BareLineFeeds = 0;              // lines that ended in LF alone
  int Connection = 0;                 // which connection the script runs on, from 1
};

// The next line from the client, "" once it closed or after 10 seconds.
std::string FakeReadLine(FakeSession& session);
// Lines up to the terminating "." (not included), as sent (dot-stuffed).
std::vector<std::string> FakeReadBlock(FakeSession& session);
void FakeSend(FakeSession& session, std::string_view bytes);

struct FakeNntpServer {
  int Port = 0;
  int Listener = -1;
  std::thread Thread;
  FakeSession Session;  // read it once FakeServerJoin returned
  FakeNntpServer() = default;
  FakeNntpServer(const FakeNntpServer&) = delete;
  FakeNntpServer& operator=(const FakeNntpServer&) = delete;
  ~FakeNntpServer();
};

// Listens (on 127.0.0.1, or on every address with any_address) and starts
// the thread that accepts one connection and runs the script; closes the
// connection when the script returns. With connections > 1 it then accepts
// the next, up to that many, each run by the script on the same session
// (Received goes on; what was unread of the last connection is dropped).
void StartFakeServer(FakeNntpServer& server, std::function<void(FakeSession&)> script, bool any_address = false,
                     int connections = 1);
// Waits for the script to end (the client must have let go, or closed).
void FakeServerJoin(FakeNntpServer& server);
// Takes no more connections, then waits as FakeServerJoin: for a client that
// may have ended before it connected.
void ReleaseFakeServer(FakeNntpServer& server);
// A non-loopback IPv4 address of this machine, "" when it has none.
std::string NonLoopbackAddress();
