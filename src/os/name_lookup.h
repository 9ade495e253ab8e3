#pragma once
// A host name resolved within a deadline. getaddrinfo itself has none (the
// resolver's own tries can take minutes), so it runs in a thread of its
// own; when the time is up that thread is left to finish by itself and
// free what it found.
#include <netdb.h>

#include <string>

#include "os/os_error.h"

// The resolver's own failures (EAI_NONAME, EAI_AGAIN, ...) have no errno:
// they are kept as the negative codes glibc gives them, which no errno
// meets, and OsErrorReason says them in the resolver's words. EAI_SYSTEM
// gives its errno instead, the deadline ETIMEDOUT.
static_assert(EAI_NONAME < 0 && EAI_AGAIN < 0, "the resolver's codes must not meet an errno");

struct NetLookupResult {
  addrinfo* List = nullptr;  // for freeaddrinfo; nullptr on failure
  OsError Error;             // a Resolve failure of the host
};

NetLookupResult NetLookup(const std::string& host, int port, int timeout_ms);
