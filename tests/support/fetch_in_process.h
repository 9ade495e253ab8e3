#pragma once
// qwkfetch's run inside the test process, as its main does it (the
// configuration, its list and its settings read, then RunFetch), so that
// the fault seam reaches its sockets: the exit code and what it wrote.
#include <cstdint>
#include <string>
#include <vector>

#include "fetch/fetch_run.h"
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

// A fetch of one group, built as a test wants it: from a test server on
// loopback into spool, plain, its clock at LoopbackFetchTime.
constexpr std::int64_t LoopbackFetchTime = 1798797600;  // Fri Jan  1 10:00:00 2027 UTC
FetchRun LoopbackFetchRun(int port, const std::string& spool, const std::string& group = "misc.test");
