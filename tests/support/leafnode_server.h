#pragma once
// leafnode as a third news server of the tests, in front of an upstream
// server (the test's INN): run from the package unpacked by scripts/test
// (ZT_NEWS_PACKAGES, default /var/cache/zt-tests, holds leafnode/). It reads
// only /etc/news and /var/spool/news, so it runs in a mount namespace of its
// own (unshare -m) where directories of the test are bound over those two;
// socat serves it on a free port of 127.0.0.1, one leafnode a connection
// (its own socket, so that leafnode sees a local peer). Root only.
//
// leafnode fetches a group only once a reader asked for it: until then it
// serves one placeholder article for it. LeafnodeFetch runs its fetchnews.
#include <string>

#include "support/scratch.h"

struct LeafnodeServer {
  ScratchDir Dir;
  std::string Root;  // the unpacked package
  int Port = 0;
  int Pid = -1;  // socat's keeper
  LeafnodeServer() = default;
  LeafnodeServer(const LeafnodeServer&) = delete;
  LeafnodeServer& operator=(const LeafnodeServer&) = delete;
  ~LeafnodeServer();
};

// Why leafnode cannot be run here ("" when it can).
std::string LeafnodeMissing();
// Sets up its configuration (upstream 127.0.0.1:upstream_port) and spool,
// reads the upstream's active file, starts serving; "" once it greets.
std::string StartLeafnode(LeafnodeServer& server, int upstream_port);
// fetchnews: the groups readers asked for, from the upstream; "" when done.
std::string LeafnodeFetch(LeafnodeServer& server);
