#include "support/file_sweep.h"

#include <cerrno>

bool IsFileCall(OsOp op) {
  switch (op) {
    case OsOp::Start:
    case OsOp::Wait:
    case OsOp::Resolve:
    case OsOp::Connect:
    case OsOp::Send:
    case OsOp::Receive: return false;
    default: return true;
  }
}

std::vector<OsCallRecord> FileCallsOf(const std::vector<OsCallRecord>& trace) {
  std::vector<OsCallRecord> calls;
  for (const OsCallRecord& call : trace)
    if (IsFileCall(call.Op)) calls.push_back(call);
  return calls;
}

int SweepErrnoOf(OsOp op) {
  switch (op) {
    case OsOp::Write:
    case OsOp::Sync: return ENOSPC;
    case OsOp::Read:
    case OsOp::Close: return EIO;
    default: return EACCES;
  }
}

OsFault FaultOnCall(const std::vector<OsCallRecord>& calls, std::size_t at) {
  OsFault fault;
  fault.Op = calls[at].Op;
  fault.NamePart = calls[at].Name;
  fault.Nth = 0;
  for (std::size_t i = 0; i <= at; ++i)
    if (calls[i].Op == fault.Op && calls[i].Name.find(fault.NamePart) != std::string::npos) ++fault.Nth;
  fault.Errno = SweepErrnoOf(fault.Op);
  return fault;
}

std::string CallText(const OsCallRecord& call) { return std::string(OsOpVerb(call.Op)) + " " + call.Name; }

std::vector<std::size_t> SpreadOf(std::size_t count, std::size_t most) {
  std::vector<std::size_t> at;
  if (count == 0 || most == 0) return at;
  if (count <= most) {
    for (std::size_t i = 0; i < count; ++i) at.push_back(i);
    return at;
  }
  for (std::size_t k = 0; k < most; ++k) at.push_back(most == 1 ? 0 : k * (count - 1) / (most - 1));
  return at;
}
