#pragma once
// Whole "/IN" runs inside the test process with file operations made to
// fail through the fault seam: a program directory with a configuration, a
// conference list, a small spool and an archiver that keeps a copy of the
// work files it was asked to pack.
#include <cstdint>
#include <string>
#include <vector>

#include "os/fault_seam.h"
#include "os/dos_file.h"
#include "support/scratch.h"

struct FaultRunSetup {
  ScratchDir Root;
  std::string ProgramPath;  // the program's stand-in path: its directory holds HOMEBBS.CFG
  std::string SpoolDir, WorkDir, OutputDir;  // each ends with "/"

  // spool: file name and bytes of each spool file.
  explicit FaultRunSetup(const std::vector<std::pair<std::string, std::string>>& spool);
  // Removes what a run left in the work and output directories.
  void ClearRunFiles() const;
};

struct FaultRunResult {
  bool Ended = false;   // the run left through EndRun
  int ExitCode = 0;
  std::string Stdout;
  std::string Stderr;   // failure text: message box lines, report lines, "Runtime error"
  std::vector<OsCallRecord> Calls;  // the file operations of the run, in order (no starts)
  std::int64_t SleptMs = 0;
};

// The three small spool files of the sweeps: five articles in four
// conferences, one to the user, one cancel message.
std::vector<std::pair<std::string, std::string>> SmallSpool();

// One run of "HOMEBBS /IN /INDEX" (or the given arguments) with the faults
// in place; process-wide state is reset before and released after it.
FaultRunResult RunWithFaults(const FaultRunSetup& setup, const std::vector<OsFault>& faults,
                             std::vector<std::string> arguments = {"HOMEBBS", "/IN", "/INDEX"});

// The names of the files in a directory, in byte order.
std::vector<std::string> FilesIn(const std::string& dir);
