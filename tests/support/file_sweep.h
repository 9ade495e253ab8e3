#pragma once
// The file calls of a run, for the sweeps that fail each in turn: the run's
// trace (TraceOsCalls) without the calls on sockets and programs, and a
// fault aimed at one of them by its operation and name.
#include <string>
#include <vector>

#include "os/fault_seam.h"

bool IsFileCall(OsOp op);
std::vector<OsCallRecord> FileCallsOf(const std::vector<OsCallRecord>& trace);
// The errno a call of that kind fails with in the sweeps: a full disk for
// writes and flushes, an I/O error for reads and closes, EACCES else.
int SweepErrnoOf(OsOp op);
// A fault on calls[at] alone: the Nth call of its kind on a name holding
// its name.
OsFault FaultOnCall(const std::vector<OsCallRecord>& calls, std::size_t at);
// "write /spool/.newsrc" (for the traces of the sweeps).
std::string CallText(const OsCallRecord& call);
// At most `most` indexes of 0..count-1, spread evenly, first and last kept.
std::vector<std::size_t> SpreadOf(std::size_t count, std::size_t most);
