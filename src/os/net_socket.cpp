#include "os/net_socket.h"

#include "os/fault_seam.h"
#include "os/name_lookup.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "os/clock.h"

namespace {

// One address: a non-blocking connect, then a wait for it to finish; error
// holds why not (the errno alone: the caller names the peer).
int ConnectOne(const addrinfo& a, int timeout_ms, int& error) {
  int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  // Commands go out whole, each flush a pipeline's worth: Nagle's wait for
  // the acknowledgement of the last one would only stall the window.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) {
    error = errno;
    ::close(fd);
    return -1;
  }
  int ready = NetWait(fd, true, timeout_ms);
  int err = 0;
  socklen_t len = sizeof err;
  if (ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return fd;
  error = ready == 0 ? ETIMEDOUT : err ? err : errno;
  ::close(fd);
  return -1;
}

}  // namespace

std::string NetPeerName(const std::string& host, int port) {
  bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

NetConnectResult NetConnect(const std::string& host, int port, int timeout_ms) {
  NetConnectResult result;
  // The lookup and the connections share the one timeout.
  long long deadline = SystemMonotonicMs() + timeout_ms;
  NetLookupResult looked = NetLookup(host, port, timeout_ms);
  if (!looked.List) {
    result.Error = looked.Error;
    return result;
  }
  const std::string peer = NetPeerName(host, port);
  // One connect as the seam sees it, whatever number of addresses it tries.
  if (int injected = InjectedOsError(OsOp::Connect, peer)) {
    ::freeaddrinfo(looked.List);
    result.Error = OsFailure(injected, OsOp::Connect, peer);
    return result;
  }
  int error = 0;
  for (addrinfo* a = looked.List; a; a = a->ai_next) {
    long long left = deadline - SystemMonotonicMs();
    if (left <= 0) {
      error = ETIMEDOUT;
      break;
    }
    result.Socket = ConnectOne(*a, static_cast<int>(left), error);
    if (result.Socket >= 0) break;
  }
  ::freeaddrinfo(looked.List);
  // The last address's reason stands for all of them.
  if (result.Socket < 0) result.Error = OsFailure(error ? error : EHOSTUNREACH, OsOp::Connect, peer);
  return result;
}

int NetWait(int socket, bool want_write, int timeout_ms) {
  long long deadline = SystemMonotonicMs() + (timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    pollfd p{socket, static_cast<short>(want_write ? POLLOUT : POLLIN), 0};
    long long left = deadline - SystemMonotonicMs();
    int n = ::poll(&p, 1, static_cast<int>(left < 0 ? 0 : left));
    if (n > 0) return 1;  // an error or hang-up shows on the read or write that follows
    if (n == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

namespace {
// What one recv or send that was not interrupted came to.
NetIoResult IoResultOf(ssize_t n, OsOp op, std::string_view peer) {
  NetIoResult r;
  if (n >= 0)
    r.Bytes = n;
  else if (errno == EAGAIN || errno == EWOULDBLOCK)
    r.WouldBlock = true;
  else
    r.Error = OsFailure(op, peer);
  return r;
}
}  // namespace

NetIoResult NetRead(int socket, std::string_view peer, void* buffer, std::size_t count) {
  if (int injected = InjectedOsError(OsOp::Receive, peer)) return {0, false, OsFailure(injected, OsOp::Receive, peer)};
  ssize_t n;
  do n = ::recv(socket, buffer, count, 0);
  while (n < 0 && errno == EINTR);
  if (n >= 0) {
    // Acknowledged at once: a server whose replies wait on Nagle (each
    // smaller than loopback's segment) would otherwise wait for our
    // delayed acknowledgement before every one of them.
    int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  }
  return IoResultOf(n, OsOp::Receive, peer);
}

NetIoResult NetWrite(int socket, std::string_view peer, const void* buffer, std::size_t count) {
  if (int injected = InjectedOsError(OsOp::Send, peer)) return {0, false, OsFailure(injected, OsOp::Send, peer)};
  ssize_t n;
  do n = ::send(socket, buffer, count, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return IoResultOf(n, OsOp::Send, peer);
}

void NetClose(int socket) {
  if (socket >= 0) ::close(socket);
}

bool NetPeerIsLoopback(int socket) {
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
  if (peer.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&peer);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

bool NetIsAddressLiteral(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

void NetHoldBrokenPipe(NetPipeHold& hold) {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  hold.Held = ::pthread_sigmask(SIG_BLOCK, &pipe, &hold.Previous) == 0;
}

void NetReleaseBrokenPipe(NetPipeHold& hold) {
  if (!hold.Held) return;
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  // A SIGPIPE already pending before the hold is not ours to take.
  if (!sigismember(&hold.Previous, SIGPIPE)) {
    sigset_t pending;
    timespec none{0, 0};
    if (::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) ::sigtimedwait(&pipe, nullptr, &none);
  }
  ::pthread_sigmask(SIG_SETMASK, &hold.Previous, nullptr);
  hold.Held = false;
}
