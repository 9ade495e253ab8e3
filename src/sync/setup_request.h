#pragma once
// What `qwksync --init NAME URL GROUP... [--user NAME] [--from ADDRESS]`
// asks for, read from the command line: options before, between or after
// the other arguments, as "--user NAME" or "--user=NAME"; "--" ends them.
#include <string>
#include <vector>

struct NewsServerUrl {
  bool Tls = true;       // nntps://: TLS from the start
  std::string Host;      // a name, an IPv4 address or an IPv6 one (no brackets)
  int Port = 0;          // 563 for nntps://, 119 for nntp:// unless given
  bool Loopback = false; // localhost, 127.0.0.0/8 or ::1
};

struct SetupRequest {
  std::string Name;  // upper-cased; the packet identifier and the files' name
  NewsServerUrl Server;
  std::vector<std::string> Groups;
  std::string User;  // empty: no authentication
  std::string From;  // empty: $EMAIL, else the user's name at the host
};

// The request; on a mistake, why holds what is wrong and how to put it right.
SetupRequest ReadSetupRequest(const std::vector<std::string>& arguments, std::string& why);
// "nntps://host[:port]" or "nntp://host[:port]", a "/" at the end allowed.
NewsServerUrl ReadNewsServerUrl(const std::string& url, std::string& why);
