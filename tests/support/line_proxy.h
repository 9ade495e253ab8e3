#pragma once
// A line between a client and a server on 127.0.0.1: each direction is
// delayed by half the round trip and capped at a rate (as a long fat line
// is), and what crosses it is counted. For faults, the bytes towards the
// client can be cut after a count (both sockets closed); commands can be
// hidden from the server, and are recorded. Any
// number of connections, each relayed by threads of its own.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LineShape {
  int RoundTripMs = 0;
  double MegabitsPerSecond = 0;        // 0: no cap
  std::int64_t CutAfterBytes = -1;     // towards the client; -1: never
  // Commands whose first word the server is not to see: turned into one it
  // does not know (the client's stream must be uncompressed).
  std::vector<std::string> Unknown;
  bool KeepCommands = false;  // record the client's lines (uncompressed)
};

struct LineProxy {
  LineShape Shape;
  int ServerPort = 0;
  int Port = 0;  // where clients connect
  int Listener = -1;
  std::atomic<bool> Stopping{false};
  std::atomic<std::uint64_t> ToClient{0}, ToServer{0};  // bytes relayed
  std::vector<std::string> Commands;  // each line the clients sent (plain streams), under Lock
  std::thread Acceptor;
  std::mutex Lock;
  std::vector<std::thread> Relays;
  std::vector<int> Sockets;
  LineProxy() = default;
  LineProxy(const LineProxy&) = delete;
  LineProxy& operator=(const LineProxy&) = delete;
  ~LineProxy();
};

// Listens on a free port of 127.0.0.1; "" once it does, else why not.
std::string StartLineProxy(LineProxy& proxy, int server_port, const LineShape& shape);
// Closes every connection and waits for the threads.
void StopLineProxy(LineProxy& proxy);
