#pragma once
// A news server of its own for a test: Debian's leafnode, which speaks NNTP
// on standard input, run in a mount namespace of its own (unshare, as root)
// where a private spool and configuration are bound over the fixed paths it
// was built with, so that the machine's news spool is never touched.
// Articles posted to groups it does not carry are accepted into the spool's
// out.going queue, after leafnode's own checks of the header.
#include <string>
#include <vector>

#include "support/scratch.h"

// Empty when leafnode can be run so, else what is missing.
std::string LeafnodeMissing();

// The domain leafnode runs under; Message-IDs of articles it accepts must
// have a domain it takes for unique (not example.org, .test, .invalid ...).
inline constexpr const char* LeafnodeDomain = "zt.home.arpa";

struct LeafnodeServer {
  ScratchDir Root;
  std::string Spool = Root / "spool";
  std::string Config = Root / "config";
  // An inews stand-in for qwkpost (QWKPOST_INEWS): posts the article on its
  // standard input in one NNTP session and exits 0 only on "240"; every
  // session's dialogue is appended to Log.
  std::string Poster = Root / "leafnode-inews";
  std::string Log = Root / "nntp.log";
  // INN's inews (Debian package inn2-inews) set up to post to this server
  // over TCP on 127.0.0.1, once ListenForInews made it listen: a wrapper
  // named inews, in a directory of its own to put first on the PATH, that
  // gives inews a configuration of its own and the port.
  std::string Inews = Root / "bin/inews";
  int BridgePid = 0;  // the listener, ended with the server
  LeafnodeServer() = default;
  LeafnodeServer(const LeafnodeServer&) = delete;
  LeafnodeServer& operator=(const LeafnodeServer&) = delete;
  ~LeafnodeServer();
};

// Makes the spool and configuration and checks that a session greets; ""
// when the server answers, else why not.
std::string StartLeafnode(LeafnodeServer& server);
// Empty when inews can be run, else what is missing.
std::string InewsMissing();
// Makes the server listen on a free port of 127.0.0.1 (each connection a
// session, as from inetd) and writes the inews wrapper; "" when it listens.
std::string ListenForInews(LeafnodeServer& server);
// The server's replies to the commands (each line ending in CR LF).
std::string LeafnodeSession(const LeafnodeServer& server, const std::string& commands);
// The articles waiting in the out.going queue, as leafnode stored them.
std::vector<std::string> QueuedArticles(const LeafnodeServer& server);
