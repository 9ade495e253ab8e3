#pragma once
// Runs the built zt with "/in /index" on a spool of the test's making and the
// independent model tests/oracle/qwk_oracle.py on the same inputs, and
// compares every packet file byte for byte. The archiver of the setup keeps a
// copy of the work files before zt's clean-up deletes them.
#include <map>
#include <string>
#include <string_view>

#include "support/run_program.h"
#include "support/scratch.h"

struct OracleHarness {
  ScratchDir Dir;
  std::string UserName = "Jane Reader";
  std::string ListText;   // the conference list
  bool WithList = false;  // write HOMEBBS.LST

  std::string SpoolDir() const { return Dir / "spool"; }
  void AddSpoolFile(const std::string& name, std::string_view bytes) const;
  void SetList(std::string_view text) {
    ListText = text;
    WithList = true;
  }

  // Writes the setup, runs both; ZtRun and OracleRun hold their outcomes,
  // Actual and Expected the files.
  void Run();
  ProgramResult ZtRun;
  ProgramResult OracleRun;
  std::map<std::string, std::string> Actual;    // zt's packet files
  std::map<std::string, std::string> Expected;  // the model's

  // "" when the packets agree, else the first difference of each file.
  std::string Differences() const;
  // With ZT_ORACLE_KEEP set to a directory, a copy of the whole setup (spool,
  // zt's files in keep/, the model's in expected/) goes to a folder of that
  // name in it, for a look after the test.
  void KeepCopy(const std::string& name) const;
};

// True when python3 can be started; the tests skip without it.
bool PythonAvailable();
