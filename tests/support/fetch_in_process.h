#pragma once
// qwkfetch's run inside the test process, as its main does it (the
// configuration, its list and its settings read, then RunFetch), so that
// the fault seam reaches its sockets: the exit code and what it wrote.
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "support/fetch_fixture.h"

struct InProcessFetch {
  int ExitCode = 0;
  std::string Out, Err;
  std::vector<OsCallRecord> Calls;  // every call the seam counted, in order
};

// Process-wide state is reset first, then the faults are put in place
// (and taken away after the run).
InProcessFetch FetchInProcess(const FetchSite& site, const std::vector<OsFault>& faults = {});
