#pragma once
// Runs zt with "/in /index" on a spool of the test's making and the
// independent model tests/oracle/qwk_oracle.py on the same inputs, and
// compares every packet file byte for byte. zt runs twice on the shared
// spool: as the built program (the real clock: CONTROL.DAT's time line is
// only checked for its form) and in this process with a fixed clock (the
// time line too must agree). The archiver of each setup keeps a copy of the
// work files before zt's clean-up deletes them.
#include <map>
#include <string>
#include <string_view>

#include "support/run_program.h"
#include "support/scratch.h"

// What one zt run left: its exit code and output, and its packet files.
struct ZtOutcome {
  bool TimedOut = false;
  int ExitCode = -1;
  std::string Output;
  std::map<std::string, std::string> Files;
};

struct OracleHarness {
  ScratchDir Dir;
  // Configuration lines 1 to 5.
  std::string BbsName = "Example News Hub", BbsCity = "Springfield", BbsPhone = "+1 555 0100", BbsId = "HOMEBBS";
  std::string UserName = "Jane Reader";
  std::string ListText;   // the conference list
  bool WithList = false;  // write HOMEBBS.LST
  // Files in the work directory before the run (left from an earlier run).
  std::map<std::string, std::string> WorkFiles;

  std::string SpoolDir() const { return Dir / "spool"; }
  void AddSpoolFile(const std::string& name, std::string_view bytes) const;
  void SetList(std::string_view text) {
    ListText = text;
    WithList = true;
  }

  // Writes the setups, runs the model and both zt runs.
  void Run();
  ProgramResult OracleRun;
  std::map<std::string, std::string> Expected;  // the model's files
  ZtOutcome Program;                            // the built zt
  ZtOutcome InProcess;                          // RunSequence with the fixed clock

  // "" when the packets agree, else the first difference of each file.
  std::string ProgramDifferences() const;
  std::string InProcessDifferences() const;
  // With ZT_ORACLE_KEEP set to a directory, a copy of the whole setup (spool,
  // zt's files in program/keep and inprocess/keep, the model's in expected/)
  // goes to a folder of that name in it, for a look after the test.
  void KeepCopy(const std::string& name) const;
};

// True when python3 can be started; the tests skip without it.
bool PythonAvailable();
