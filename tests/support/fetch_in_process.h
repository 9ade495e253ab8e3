#pragma once
// qwkfetch's run inside the test process, as its main does it (the
// configuration, its list and its settings read, then RunFetch), so that
// the fault seam reaches its sockets: the exit code and what it wrote.
#include <string>

#include "support/fetch_fixture.h"

struct InProcessFetch {
  int ExitCode = 0;
  std::string Out, Err;
};

// Process-wide state is reset first; the faults in place stay in place.
InProcessFetch FetchInProcess(const FetchSite& site);
