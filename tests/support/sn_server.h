#pragma once
// sn's snntpd as a second news server of the tests: run from the package
// unpacked by scripts/test (ZT_NEWS_PACKAGES, default /var/cache/zt-tests,
// holds sn/), with a spool of the test's own (SNROOT), served on a free port
// of 127.0.0.1 through socat, one snntpd a connection, posting allowed.
// sn has XOVER and XHDR but neither OVER nor HDR, nor CAPABILITIES, and
// numbers its articles from 10.
#include <string>
#include <vector>

#include "support/scratch.h"

struct SnServer {
  ScratchDir Dir;
  std::string Root;                   // the unpacked package
  std::string Spool = Dir / "spool";  // SNROOT
  int Port = 0;
  int Pid = -1;  // socat's keeper
  SnServer() = default;
  SnServer(const SnServer&) = delete;
  SnServer& operator=(const SnServer&) = delete;
  ~SnServer();
};

// Why sn cannot be run here ("" when it can): for a test's skip message.
std::string SnMissing();
// Makes the groups and starts serving; "" once it greets, else why not.
std::string StartSn(SnServer& server, const std::vector<std::string>& groups);
// Stores the articles (LF line ends) with snstore; "" when all went in.
std::string SnStore(SnServer& server, const std::vector<std::string>& articles);
// How many articles of the group carry the Message-ID (XHDR over NNTP).
int SnCountInGroup(const SnServer& server, const std::string& group, const std::string& message_id);
