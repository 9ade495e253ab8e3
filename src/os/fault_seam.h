#pragma once
// The fault seam for tests: every call of the platform layer that can fail
// first asks InjectedOsError, which counts it, traces it when asked, and
// returns the errno a planted fault gives it (0: go on with the real call).
// So a test can make the Nth open of a file, the 3rd write to a socket or
// the start of a program fail as the system would, in any program of the
// suite, and check that nothing is lost.
#include "os/os_error.h"

#include <cerrno>

#include <string>
#include <string_view>
#include <vector>

struct OsFault {
  OsOp Op = OsOp::Open;
  bool AnyOp = false;        // match calls of every kind
  std::string NamePart;      // only calls on names (paths, hosts, programs) holding this
  long Nth = 1;              // the Nth matching call fails (1-based)
  bool FromThenOn = false;   // and every matching call after it
  int Errno = EACCES;        // what the call fails with (EACCES, ENOSPC, EIO, ...)
};
void AddOsFault(const OsFault& fault);
// Removes the faults and sets the counts to 0.
void ClearOsFaults();

// Counted calls since the last ClearOsFaults (or start), of all kinds or one.
long OsCallCount();
long OsCallCount(OsOp op);

// While a trace is set, every counted call is appended to it, so that a test
// can aim a fault at the Nth operation of a run by its kind and name.
struct OsCallRecord {
  OsOp Op;
  std::string Name;
};
void TraceOsCalls(std::vector<OsCallRecord>* trace);

// For the platform layer: counts the call of op on name and returns the
// errno a fault injects, or 0.
int InjectedOsError(OsOp op, std::string_view name);
