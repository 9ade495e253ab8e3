#pragma once
// The network calls of a run, for the sweeps that fail each in turn: the
// name lookup, the connect, every send and every receive, and what the
// system would say of each.
#include <string>
#include <vector>

#include "os/fault_seam.h"

bool IsNetCall(OsOp op);
// The network calls of the trace in order; with server, only those on it.
std::vector<OsCallRecord> NetCallsOf(const std::vector<OsCallRecord>& trace, const std::string& server = "");
// The resolver's "try again", a refused connect, a line that broke while
// sending or receiving.
int NetSweepErrnoOf(OsOp op);
