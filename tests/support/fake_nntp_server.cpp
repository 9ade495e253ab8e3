#include "support/fake_nntp_server.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

std::string FakeReadLine(FakeSession& s) {
  for (;;) {
    std::size_t end = s.Buffer.find('\n');
    if (end != std::string::npos) {
      std::string line = s.Buffer.substr(0, end);
      s.Buffer.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      else
        ++s.BareLineFeeds;
      s.Received.push_back(line);
      return line;
    }
    pollfd p{s.Socket, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return "";
    char chunk[4096];
    ssize_t n = ::recv(s.Socket, chunk, sizeof chunk, 0);
    if (n <= 0) return "";
    s.Buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> FakeReadBlock(FakeSession& s) {
  std::vector<std::string> lines;
  for (;;) {
    std::size_t before = s.Received.size();
    std::string line = FakeReadLine(s);
    if (s.Received.size() == before || line == ".") return lines;
    lines.push_back(line);
  }
}

void FakeSend(FakeSession& s, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(s.Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void StartFakeServer(FakeNntpServer& server, std::function<void(FakeSession&)> script, bool any_address,
                     int connections) {
  server.Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  ::setsockopt(server.Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(any_address ? INADDR_ANY : INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(server.Listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(server.Listener, reinterpret_cast<sockaddr*>(&a), &len);
  ::listen(server.Listener, 1);
  server.Port = ntohs(a.sin_port);
  server.Thread = std::thread([&server, connections, script = std::move(script)] {
    for (int n = 1; n <= connections; ++n) {
      pollfd p{server.Listener, POLLIN, 0};
      if (::poll(&p, 1, 20000) != 1) return;
      server.Session.Socket = ::accept4(server.Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (server.Session.Socket < 0) return;
      server.Session.Connection = n;
      server.Session.Buffer.clear();
      script(server.Session);
      ::close(server.Session.Socket);
      server.Session.Socket = -1;
    }
  });
}

void FakeServerJoin(FakeNntpServer& server) {
  if (server.Thread.joinable()) server.Thread.join();
}

void ReleaseFakeServer(FakeNntpServer& server) {
  // A listening socket shut down wakes the poll for the next connection.
  if (server.Listener >= 0) ::shutdown(server.Listener, SHUT_RDWR);
  FakeServerJoin(server);
}

FakeNntpServer::~FakeNntpServer() {
  FakeServerJoin(*this);
  if (Listener >= 0) ::close(Listener);
}

std::string NonLoopbackAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if ((ntohl(v4->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN];
    if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) found = text;
  }
  ::freeifaddrs(list);
  return found;
}
