#pragma once
// TCP connections, the only code of the program that calls the operating
// system for sockets. Sockets are non-blocking: every wait is NetWait's,
// with a deadline, so that a server that stalls cannot hold the program.
// Every failure is an OsError naming the peer as NetPeerName does, and
// every connect, send and receive first asks the fault seam.
#include <signal.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "os/os_error.h"

struct NetConnectResult {
  int Socket = -1;  // -1 on failure
  // Why not: a Resolve failure of the name (name_lookup.h) or a Connect
  // failure of "host:port" (ETIMEDOUT when the time ran out).
  OsError Error;
};

// "news.example.net:119", "[::1]:119": the peer as messages and the seam
// name it.
std::string NetPeerName(const std::string& host, int port);

// Resolves host (a name or an address) and tries its addresses in turn until
// one connects; all of it within timeout_ms.
NetConnectResult NetConnect(const std::string& host, int port, int timeout_ms);

// 1 when the socket can be read (or written, with want_write), 0 when
// timeout_ms passed first, -1 on an error.
int NetWait(int socket, bool want_write, int timeout_ms);

struct NetIoResult {
  long Bytes = 0;          // moved; 0 on a read: the peer closed
  bool WouldBlock = false; // nothing could be moved now: wait, then again
  OsError Error;           // a Receive or Send failure of peer
};
// One read or write of what can be moved now, without waiting. peer: the
// connection's NetPeerName, for the error and the seam.
NetIoResult NetRead(int socket, std::string_view peer, void* buffer, std::size_t count);
NetIoResult NetWrite(int socket, std::string_view peer, const void* buffer, std::size_t count);
void NetClose(int socket);

// True when the connected peer's address is a loopback one (127.0.0.0/8, ::1,
// or 127.x mapped into IPv6).
bool NetPeerIsLoopback(int socket);
// True when the text is a numeric IPv4 or IPv6 address, not a name.
bool NetIsAddressLiteral(const std::string& host);

// SIGPIPE held back on this thread from NetHoldBrokenPipe to
// NetReleaseBrokenPipe, which discards one that came meanwhile: a write that
// a library makes to a closed connection (TLS) then fails with an error
// instead of ending the program. Nothing process-wide changes, so programs
// started later still get the default.
struct NetPipeHold {
  sigset_t Previous;
  bool Held = false;
};
void NetHoldBrokenPipe(NetPipeHold& hold);
void NetReleaseBrokenPipe(NetPipeHold& hold);
