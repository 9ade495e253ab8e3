#pragma once
// A host name resolved within a deadline. getaddrinfo itself has none (the
// resolver's own tries can take minutes), so it runs in a thread of its
// own; when the time is up that thread is left to finish by itself and
// free what it found.
#include <netdb.h>

#include <string>

struct NetLookupResult {
  addrinfo* List = nullptr;  // for freeaddrinfo; nullptr on failure
  std::string Error;         // why not, for a message
};

NetLookupResult NetLookup(const std::string& host, int port, int timeout_ms);
