#include "support/line_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes queued on the line at most: the sender is held back beyond it, as a
// router's queue would (well above what the shapes measured carry in one
// round trip).
constexpr std::size_t MaxQueued = 8u << 20;
constexpr std::size_t Chunk = 16 * 1024;

struct Piece {
  Clock::time_point Due;
  std::string Bytes;  // empty: the sender closed
};

struct Direction {
  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<Piece> Queue;
  std::size_t Queued = 0;
  bool Closed = false;  // the receiving side is gone
};

// Reads from `from` and queues each piece for the time it would leave the
// far end of the line: after the pieces before it went through at the
// rate, plus half the round trip.
// The client's whole lines of the bytes (the rest kept for the next
// piece), recorded, with the hidden verbs turned.
std::string Commands(LineProxy& p, std::string& partial, std::string_view bytes) {
  partial.append(bytes);
  std::string out;
  std::size_t at = 0;
  for (std::size_t end; (end = partial.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = partial.substr(at, end + 1 - at);
    std::string verb = line.substr(0, line.find_first_of(" \r\n"));
    for (const std::string& hidden : p.Shape.Unknown)
      if (verb == hidden) line = "XYZZY" + line.substr(verb.size());
    {
      std::lock_guard<std::mutex> hold(p.Lock);
      p.Commands.push_back(line.substr(0, line.find_first_of("\r\n")));
    }
    out += line;
  }
  partial.erase(0, at);
  return out;
}

void Take(LineProxy& p, int from, Direction& d, bool from_client) {
  Clock::time_point line_free = Clock::now();
  const auto half_trip = std::chrono::microseconds(p.Shape.RoundTripMs * 500);
  char buffer[Chunk];
  std::string partial;
  for (;;) {
    ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    std::unique_lock<std::mutex> hold(d.Lock);
    Piece piece;
    if (n > 0) piece.Bytes.assign(buffer, static_cast<std::size_t>(n));
    if (n > 0 && from_client && (p.Shape.KeepCommands || !p.Shape.Unknown.empty())) {
      hold.unlock();
      piece.Bytes = Commands(p, partial, piece.Bytes);
      hold.lock();
      if (piece.Bytes.empty()) continue;  // no whole line yet
    }
    Clock::time_point now = Clock::now();
    if (line_free < now) line_free = now;
    if (n > 0 && p.Shape.MegabitsPerSecond > 0)
      line_free += std::chrono::microseconds(static_cast<long long>(static_cast<double>(n) * 8 / p.Shape.MegabitsPerSecond));
    piece.Due = line_free + half_trip;
    d.Changed.wait(hold, [&] { return d.Queued < MaxQueued || d.Closed; });
    if (d.Closed) return;
    d.Queued += piece.Bytes.size();
    d.Queue.push_back(std::move(piece));
    d.Changed.notify_all();
    if (n <= 0) return;
  }
}

// Writes each queued piece to `to` once it is due; towards the client the
// cut applies.
void Give(LineProxy& p, int to, int other, Direction& d, std::atomic<std::uint64_t>& count, bool to_client) {
  for (;;) {
    std::unique_lock<std::mutex> hold(d.Lock);
    d.Changed.wait(hold, [&] { return !d.Queue.empty(); });
    Piece piece = std::move(d.Queue.front());
    d.Queue.pop_front();
    d.Queued -= piece.Bytes.size();
    d.Changed.notify_all();
    hold.unlock();
    std::this_thread::sleep_until(piece.Due);
    bool cut = false;
    if (to_client) {
      std::uint64_t at = count.load();
      if (p.Shape.CutAfterBytes >= 0 && at + piece.Bytes.size() >= static_cast<std::uint64_t>(p.Shape.CutAfterBytes)) {
        piece.Bytes.resize(static_cast<std::size_t>(p.Shape.CutAfterBytes - static_cast<std::int64_t>(at)));
        cut = true;
      }
    }
    bool failed = false;
    for (std::size_t done = 0; done < piece.Bytes.size();) {
      ssize_t n = ::send(to, piece.Bytes.data() + done, piece.Bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) {
        failed = true;
        break;
      }
      done += static_cast<std::size_t>(n);
      count += static_cast<std::uint64_t>(n);
    }
    if (piece.Bytes.empty() || failed || cut) {
      // The sender closed, or this end is gone: both sockets told, and the
      // reader of this direction let go.
      ::shutdown(to, cut || failed ? SHUT_RDWR : SHUT_WR);
      if (cut || failed) ::shutdown(other, SHUT_RDWR);
      std::lock_guard<std::mutex> again(d.Lock);
      d.Closed = true;
      d.Changed.notify_all();
      return;
    }
  }
}

void Relay(LineProxy& p, int client) {
  int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(p.ServerPort));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (server >= 0) ::close(server);
    ::close(client);
    return;
  }
  int on = 1;
  ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  {
    std::lock_guard<std::mutex> hold(p.Lock);
    p.Sockets.push_back(server);
  }
  Direction up, down;
  std::thread take_up([&] { Take(p, client, up, true); });
  std::thread give_up([&] { Give(p, server, client, up, p.ToServer, false); });
  std::thread take_down([&] { Take(p, server, down, false); });
  Give(p, client, server, down, p.ToClient, true);
  take_down.join();
  give_up.join();
  take_up.join();
}

}  // namespace

std::string StartLineProxy(LineProxy& p, int server_port, const LineShape& shape) {
  p.Shape = shape;
  p.ServerPort = server_port;
  p.Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (p.Listener < 0 || ::bind(p.Listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(p.Listener, 16) != 0 || ::getsockname(p.Listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    return "the line proxy cannot listen";
  p.Port = ntohs(a.sin_port);
  p.Acceptor = std::thread([&p] {
    for (;;) {
      int client = ::accept4(p.Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0 || p.Stopping) {
        if (client >= 0) ::close(client);
        return;
      }
      std::lock_guard<std::mutex> hold(p.Lock);
      p.Sockets.push_back(client);
      p.Relays.emplace_back([&p, client] { Relay(p, client); });
    }
  });
  return "";
}

void StopLineProxy(LineProxy& p) {
  if (p.Listener < 0) return;
  p.Stopping = true;
  ::shutdown(p.Listener, SHUT_RDWR);
  if (p.Acceptor.joinable()) p.Acceptor.join();
  {
    std::lock_guard<std::mutex> hold(p.Lock);
    for (int s : p.Sockets) ::shutdown(s, SHUT_RDWR);
  }
  for (std::thread& t : p.Relays) t.join();
  for (int s : p.Sockets) ::close(s);
  ::close(p.Listener);
  p.Listener = -1;
}

LineProxy::~LineProxy() { StopLineProxy(*this); }
