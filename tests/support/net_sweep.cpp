#include "support/net_sweep.h"

#include <netdb.h>

#include <cerrno>

bool IsNetCall(OsOp op) {
  return op == OsOp::Resolve || op == OsOp::Connect || op == OsOp::Send || op == OsOp::Receive;
}

std::vector<OsCallRecord> NetCallsOf(const std::vector<OsCallRecord>& trace, const std::string& server) {
  std::vector<OsCallRecord> net;
  for (const OsCallRecord& call : trace)
    if (IsNetCall(call.Op) && call.Name.find(server) != std::string::npos) net.push_back(call);
  return net;
}

int NetSweepErrnoOf(OsOp op) {
  switch (op) {
    case OsOp::Resolve: return EAI_AGAIN;
    case OsOp::Connect: return ECONNREFUSED;
    case OsOp::Send: return EPIPE;
    default: return ECONNRESET;
  }
}
