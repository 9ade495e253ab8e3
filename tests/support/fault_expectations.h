#pragma once
// Reading the results of fault runs: the report line of the file layer,
// the messages of MESSAGES.DAT and the records of the index files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_file.h"

const char* OpKindName(OsOp op);
// The error a call of that kind is made to fail with in the sweeps: a full
// disk for writes, an I/O error for reads and closes, a seek error for
// seeks, access denied for everything that names a file.
int SweepErrorFor(OsOp op);
// The errno the fault gives, which the converter reports as that error.
int SweepErrnoFor(OsOp op);
// A fault aimed at calls[at], counted among the calls of its kind.
OsFault FaultAt(const std::vector<OsCallRecord>& calls, std::size_t at);
// True when the text holds the line exactly (ended by CR LF or LF).
bool HasLine(std::string_view text, std::string_view line);
// True when a line of the text begins with prefix.
bool HasLineStarting(std::string_view text, std::string_view prefix);
// The record numbers of an NDX file, in file order.
std::vector<std::uint32_t> NdxRecords(const std::string& path);
// True when every item of part appears in whole, in the same order.
bool IsSubsequence(const std::vector<std::uint32_t>& part, const std::vector<std::uint32_t>& whole);
