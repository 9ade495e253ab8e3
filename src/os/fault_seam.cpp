#include "os/fault_seam.h"

namespace {

struct ActiveFault {
  OsFault Fault;
  long Seen = 0;
};

constexpr int OpCount = static_cast<int>(OsOp::Receive) + 1;

// Process-wide by nature: the seam must reach every call of the layer
// without the callers passing it down.
std::vector<ActiveFault> Faults;
long CallCount = 0;
long CallCountByOp[OpCount] = {};
std::vector<OsCallRecord>* Trace = nullptr;

}  // namespace

int InjectedOsError(OsOp op, std::string_view name) {
  ++CallCount;
  ++CallCountByOp[static_cast<int>(op)];
  if (Trace) Trace->push_back({op, std::string(name)});
  int error = 0;
  for (ActiveFault& f : Faults) {
    if (!f.Fault.AnyOp && f.Fault.Op != op) continue;
    if (!f.Fault.NamePart.empty() && name.find(f.Fault.NamePart) == std::string_view::npos) continue;
    ++f.Seen;
    if (f.Seen == f.Fault.Nth || (f.Fault.FromThenOn && f.Seen > f.Fault.Nth)) {
      if (!error) error = f.Fault.Errno;
    }
  }
  return error;
}

void AddOsFault(const OsFault& fault) { Faults.push_back({fault, 0}); }

void ClearOsFaults() {
  Faults.clear();
  CallCount = 0;
  for (long& n : CallCountByOp) n = 0;
}

long OsCallCount() { return CallCount; }
long OsCallCount(OsOp op) { return CallCountByOp[static_cast<int>(op)]; }
void TraceOsCalls(std::vector<OsCallRecord>* trace) { Trace = trace; }
